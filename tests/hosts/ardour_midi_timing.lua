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

dofile(os.getenv("TAMBORIX_HOST_LUA") .. "/print_midi_log.lua")
print_midi_log(log, rolledUntil)
close_session()
