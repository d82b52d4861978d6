ardour {
	["type"]    = "dsp",
	name        = "Tamborix Test Strokes",
	category    = "Utility",
	license     = "MIT",
	author      = "Corvinthal",
	description = [[Replaces the input with a decaying 600 Hz burst every 250 ms: a drum stroke for the trigger]]
}
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
local rate = 48000
local pos = 0
function dsp_init (r) rate = r end
function dsp_run (ins, outs, n)
	local a = {}
	local period = math.floor(rate / 4)
	for s = 1, n do
		local t = (pos + s - 1) % period
		local x = 0
		if t < 2400 then x = 0.6 * math.exp(-t / 400) * math.sin(2 * math.pi * 600 * t / rate) end
		a[s] = x
	end
	pos = pos + n
	for c = 1, #outs do outs[c]:set_table(a, n) end
end
