-- Run by ardour_midi_timing.sh in a throwaway folder: a track plays strokes
-- into the plug-in for three seconds and a logger behind it keeps the MIDI the
-- host passed on, cycle by cycle. The plug-in is Tamborix FREE unless
-- TAMBORIX_PLUGIN_NAME names another.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session("session", "session", 48000)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "drum", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local strokes = ARDOUR.LuaAPI.new_luaproc(session, "Tamborix Test Strokes")
local fx = ARDOUR.LuaAPI.new_plugin(session, os.getenv("TAMBORIX_PLUGIN_NAME") or "Tamborix FREE", ARDOUR.PluginType.LXVST, "")
local log = ARDOUR.LuaAPI.new_luaproc(session, "Tamborix Test MIDI Log")
assert(not strokes:isnil() and not fx:isnil() and not log:isnil(), "a processor is missing")
assert(track:add_processor_by_index(strokes, 0, nil, true) == 0, "strokes not added")
assert(track:add_processor_by_index(fx, 1, nil, true) == 0, "plug-in not added")
assert(track:add_processor_by_index(log, 2, nil, true) == 0, "logger not added")
-- The defaults marker set, Auto Input off, gain 1, a fixed threshold.
local insert = fx:to_plugininsert()
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 20, 1)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 1, 0)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 0, 0)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 26, 0.02)

session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(3000000)
local rolledUntil = session:transport_sample()
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(300000)

local shm = log:to_insert():plugin(0):to_luaproc():shmem()
local count = shm:atomic_get_int(0)
local data = shm:to_int(1):array()
print(string.format("rolled %d", rolledUntil))
for i = 0, count - 1 do
  local b = i * 5
  print(string.format("event at=%d status=%x note=%d", data[b + 1] + data[b + 2], data[b + 3], data[b + 4]))
end
close_session()
