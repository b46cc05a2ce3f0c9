# gdb script: runs the program to its exit_group and prints its resident memory by mapping, largest
# first, as /proc/PID/smaps gives it at that moment (close to the peak for a one-shot command).
#
#   gdb -q -batch -x bench/rss_at_exit.py --args tuvo keys list
import collections

import gdb

gdb.execute("catch syscall exit_group", to_string=True)
gdb.execute("set inferior-tty /dev/null")  # the program's own output is not wanted here
gdb.execute("run", to_string=True)
resident = collections.Counter()
mapping = None
with open(f"/proc/{gdb.selected_inferior().pid}/smaps") as smaps:
    for line in smaps:
        fields = line.split()
        if "-" in fields[0]:
            mapping = fields[5] if len(fields) > 5 else "[anonymous]"
        elif fields[0] == "Rss:":
            resident[mapping] += int(fields[1])
print(f"{sum(resident.values()):7d} kB  total")
for mapping, kilobytes in resident.most_common(12):
    print(f"{kilobytes:7d} kB  {mapping}")
gdb.execute("kill", to_string=True)
