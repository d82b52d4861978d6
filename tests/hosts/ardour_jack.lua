-- Run by ardour_jack.sh in a throwaway folder, with a JACK server of its own
-- running: a track plays strokes into the plug-in, a logger right behind the
-- plug-in keeps what the plug-in handed Ardour, and the track's MIDI output
-- port is connected to the JACK MIDI port named in TAMBORIX_MIDI_SINK.
local debug = tonumber(os.getenv("TAMBORIX_DEBUG") or "0")
local spacing = tonumber(os.getenv("TAMBORIX_SPACING_MS") or "250")
local seconds = tonumber(os.getenv("TAMBORIX_SECONDS") or "4")
AudioEngine:set_backend("JACK", "", "")
local session = create_session("session", "session", 44100)
assert(session, "no session")
print(string.format("engine backend=%s block=%d rate=%d", AudioEngine:current_backend_name(),
  session:get_block_size(), session:nominal_sample_rate()))
local track = session:new_audio_track(2, 2, nil, 1, "drum", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local strokes = ARDOUR.LuaAPI.new_luaproc(session, "Tamborix Test Strokes")
local fx = ARDOUR.LuaAPI.new_plugin(session, "Tamborix FREE", ARDOUR.PluginType.LXVST, "")
local log = ARDOUR.LuaAPI.new_luaproc(session, "Tamborix Test MIDI Log")
assert(not strokes:isnil() and not fx:isnil() and not log:isnil(), "a processor is missing")
assert(track:add_processor_by_index(strokes, 0, nil, true) == 0, "strokes not added")
assert(track:add_processor_by_index(fx, 1, nil, true) == 0, "plug-in not added")
assert(track:add_processor_by_index(log, 2, nil, true) == 0, "logger not added")
ARDOUR.LuaAPI.set_processor_param(strokes, 0, spacing)
ARDOUR.LuaAPI.set_processor_param(strokes, 1, seconds)  -- counted from the source's start
-- The defaults marker set, Auto Input off, gain 1, a fixed threshold.
local insert = fx:to_plugininsert()
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 20, 1)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 1, 0)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 0, 0)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 26, 0.02)
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 30, debug)

local out = track:output():midi(0)
assert(not out:isnil(), "the track has no MIDI output")
print(string.format("connected %s=%d", out:name(), out:connect(os.getenv("TAMBORIX_MIDI_SINK"))))
ARDOUR.LuaAPI.usleep(200000)
-- The strokes end `seconds` after the source started; then silence until
-- every note-off is out.
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
local rolledUntil = session:transport_sample()
ARDOUR.LuaAPI.usleep(800000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(300000)

dofile(os.getenv("TAMBORIX_HOST_LUA") .. "/print_midi_log.lua")
print_midi_log(log, rolledUntil)
close_session()
