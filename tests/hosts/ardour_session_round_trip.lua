-- Run by ardour_session_round_trip.sh in a throwaway folder, with the
-- machine-wide data folder replaced by an empty one: a session sets several
-- parameters, presses Reset and Save Default once, is saved, closed and opened
-- again, and prints every parameter as the plug-in reports it before and after.
local defaults = "/var/tmp/Corvinthal/Tamborix/TamborixFree.dat"
local function exists(path)
  local f = io.open(path, "r")
  if f then f:close() end
  return f ~= nil
end
local function insert_of(route)
  local p = route:nth_plugin(0)
  assert(not p:isnil(), "no plug-in on the track")
  return p:to_plugininsert()
end
-- The value the plug-in itself answers (Ardour asks its getParameter).
local function value(insert, index)
  local v, ok = ARDOUR.LuaAPI.get_plugin_insert_param(insert, index, false)
  return v
end
local function report(what, insert)
  for i = 0, insert:plugin(0):parameter_count() - 1 do
    print(string.format("%s %d %.6f", what, i, value(insert, i)))
  end
end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session("session", "session", 48000)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "drum", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local fx = ARDOUR.LuaAPI.new_plugin(session, "Tamborix FREE", ARDOUR.PluginType.LXVST, "")
assert(not fx:isnil(), "no plug-in")
assert(track:add_processor_by_index(fx, 0, nil, true) == 0, "plug-in not added")
local insert = insert_of(track)
local function set(index, value) ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value) end

-- Settings away from their start values, then Reset: they go back.
set(20, 1)
set(1, 0)     -- Auto Input off
set(5, 0.3)   -- hit min
set(26, 0.05) -- threshold
set(22, 1)    -- Reset
ARDOUR.LuaAPI.usleep(500000)
print(string.format("after reset auto=%.0f hitmin=%.6f", value(insert, 1), value(insert, 5)))

-- The settings the project keeps, then Save Default once.
set(1, 0)
set(0, 0.25)  -- input gain
set(2, 1)     -- phase
set(5, 0.3)   -- hit min
set(7, 0.7)   -- hit curve
set(8, 40 / 127) -- hit note
set(11, 0.8)  -- side-stick max
set(13, 44 / 127) -- side-stick note
set(23, 0.4)  -- side-stick scaler
set(26, 0.05) -- threshold
set(27, 0.6)  -- decay
set(30, 1)    -- Debug
set(19, 1)    -- Save Default
ARDOUR.LuaAPI.usleep(1500000)  -- past the 900 ms save window
print(string.format("defaults written=%s", tostring(exists(defaults))))
os.remove(defaults)
report("saved", insert)
assert(session:save_state("", false, false, false, false, false) == 0, "not saved")
close_session()

session = load_session("session", "session")
assert(session, "the session did not open again")
insert = insert_of(session:route_by_name("drum"))
ARDOUR.LuaAPI.usleep(1500000)  -- the startup check and any request it would serve
report("reopened", insert)
print(string.format("defaults written again=%s", tostring(exists(defaults))))
close_session()
