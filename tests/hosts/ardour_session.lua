-- Run by ardour_session.sh in a throwaway folder.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session("session", "session", 48000)
assert(session, "no session")

for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Tamborix FREE" and info.type == ARDOUR.PluginType.LXVST then
    print(string.format("listed name=%s creator=%s id=%s audio=%d:%d midi=%d:%d instrument=%s",
      info.name, info.creator, info.unique_id, info.n_inputs:n_audio(), info.n_outputs:n_audio(),
      info.n_inputs:n_midi(), info.n_outputs:n_midi(), tostring(info:is_instrument())))
  end
end

local insert = ARDOUR.LuaAPI.new_plugin(session, "Tamborix FREE", ARDOUR.PluginType.LXVST, "")
if not insert:isnil() then
  local plugin = insert:to_plugininsert():plugin(0)
  print(string.format("loaded name=%s parameters=%d", plugin:name(), plugin:parameter_count()))
  for i = 0, plugin:parameter_count() - 1 do
    print(string.format("parameter %d %s", i, plugin:parameter_label(i)))
  end
end
close_session()
