ardour {
	["type"]    = "dsp",
	name        = "Tamborix Test Strokes",
	category    = "Utility",
	license     = "MIT",
	author      = "Corvinthal",
	description = [[Replaces the input with a decaying 600 Hz burst every 250 ms (or the spacing set): a drum stroke for the trigger; silent after the set number of seconds (0: never)]]
}
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_params ()
	return {
		{ ["type"] = "input", name = "Spacing (ms)", min = 10, max = 1000, default = 250, integer = true },
		{ ["type"] = "input", name = "Play for (s)", min = 0, max = 3600, default = 0, integer = true },
	}
end
local rate = 48000
local pos = 0
function dsp_init (r) rate = r end
function dsp_run (ins, outs, n)
	local ctrl = CtrlPorts:array ()
	local period = math.floor(rate * ctrl[1] / 1000)
	local stop = ctrl[2] > 0 and ctrl[2] * rate or math.huge
	local a = {}
	for s = 1, n do
		local at = pos + s - 1
		local t = at % period
		local x = 0
		if t < 2400 and at < stop then x = 0.6 * math.exp(-t / 400) * math.sin(2 * math.pi * 600 * t / rate) end
		a[s] = x
	end
	pos = pos + n
	for c = 1, #outs do outs[c]:set_table(a, n) end
end
