ardour {
	["type"]    = "dsp",
	name        = "Tamborix Test MIDI Log",
	category    = "Utility",
	license     = "MIT",
	author      = "Corvinthal",
	description = [[Passes everything through and keeps each MIDI event (cycle start, offset, status, note, cycle length) in shared memory for the session script]]
}
local slots = 4096
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } } end
local n_out
local pos = 0
function dsp_init (rate)
	self:shmem():allocate(1 + slots * 5)
	self:shmem():atomic_set_int(0, 0)
end
function dsp_configure (ins, outs) n_out = outs end
function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib ~= ARDOUR.ChanMapping.Invalid then
		local count = self:shmem():atomic_get_int(0)
		local data = self:shmem():to_int(1):array()
		for _, e in pairs (bufs:get_midi (ib):table ()) do
			if count < slots then
				local ev = e:buffer():array()
				local b = count * 5
				data[b + 1] = pos
				data[b + 2] = e:time()
				data[b + 3] = ev[1]
				data[b + 4] = ev[2]
				data[b + 5] = n_samples
				count = count + 1
			end
		end
		self:shmem():atomic_set_int(0, count)
	end
	pos = pos + n_samples
end
