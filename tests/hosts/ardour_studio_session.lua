-- Run by ardour_studio_session.sh in a throwaway folder: Tamborix Studio on a
-- track of a 48 kHz session, its parameters and the latency Ardour takes from it.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session("session", "session", 48000)
assert(session, "no session")

for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Tamborix Studio" and info.type == ARDOUR.PluginType.LXVST then
    print(string.format("listed name=%s creator=%s id=%s audio=%d:%d midi=%d:%d instrument=%s",
      info.name, info.creator, info.unique_id, info.n_inputs:n_audio(), info.n_outputs:n_audio(),
      info.n_inputs:n_midi(), info.n_outputs:n_midi(), tostring(info:is_instrument())))
  end
end

local track = session:new_audio_track(2, 2, nil, 1, "drum", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local insert = ARDOUR.LuaAPI.new_plugin(session, "Tamborix Studio", ARDOUR.PluginType.LXVST, "")
if not insert:isnil() then
  assert(track:add_processor_by_index(insert, 0, nil, true) == 0, "plug-in not added")
  insert:activate()
  -- Ardour takes the declared latency up in its process thread: on a loaded
  -- machine that can take longer than a fixed pause. Wait, up to 20 s, until
  -- the track's playback path has taken what the insert declares.
  for _ = 1, 200 do
    ARDOUR.LuaAPI.usleep(100000)
    if insert:signal_latency() > 0 and track:playback_latency() == insert:signal_latency() then break end
  end
  local plugin = insert:to_plugininsert():plugin(0)
  print(string.format("loaded name=%s parameters=%d", plugin:name(), plugin:parameter_count()))
  for i = 0, plugin:parameter_count() - 1 do
    print(string.format("parameter %d %s", i, plugin:parameter_label(i)))
  end
  -- The latency of the insert, and what the track's playback path compensates.
  print(string.format("latency insert=%d track=%d", insert:signal_latency(), track:playback_latency()))
end
close_session()
