-- Prints what the MIDI log right behind the plug-in kept, one line per event
-- ("event at=<sample> status=<hex> note=<n>"), after the transport's last
-- sample ("rolled <n>"): the form the host test scripts read back.
function print_midi_log(log, rolledUntil)
  local shm = log:to_insert():plugin(0):to_luaproc():shmem()
  local count = shm:atomic_get_int(0)
  local data = shm:to_int(1):array()
  print(string.format("rolled %d", rolledUntil))
  for i = 0, count - 1 do
    local b = i * 5
    print(string.format("event at=%d status=%x note=%d", data[b + 1] + data[b + 2], data[b + 3], data[b + 4]))
  end
end
