#!/usr/bin/env python3
# Compares two /proc/PID/smaps files (as measure_startup --smaps keeps them): the resident
# size of each mapped file, and of each anonymous mapping of 1 MB or more (screen-sized
# buffers and their parts), with the rest of the anonymous memory, heap and stacks summed by kind.
#   smaps_diff.py BEFORE.smaps AFTER.smaps [--all]
# Prints the totals, then one line per name whose resident size differs by 40 kB or more
# (every line with --all): the change, the size before and after, in kB.
import re
import sys
from collections import defaultdict

HEADER = re.compile(r'^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$')


def resident_by_name(path):
    sizes = defaultdict(int)
    name = None
    with open(path) as f:
        for line in f:
            m = HEADER.match(line)
            if m:
                start, end, what = int(m.group(1), 16), int(m.group(2), 16), m.group(3).strip()
                size = end - start
                if not what:
                    # Anonymous: a buffer of a megabyte or more is named by its size (a
                    # canvas in huge pages comes as two), the rest summed.
                    what = ('[anonymous %.1f MB mapping]' % (size / 2**20) if size >= 2**20
                            else '[anonymous, small mappings]')
                elif what.startswith('/SYSV') or what.startswith('/memfd:'):
                    what = '%s %.1f MB' % (what.split(' ')[0], size / 2**20)  # shared memory by size
                name = what
            elif line.startswith('Rss:') and name is not None:
                sizes[name] += int(line.split()[1])
    return sizes


def main():
    args = [a for a in sys.argv[1:] if a != '--all']
    if len(args) != 2:
        sys.exit('usage: smaps_diff.py BEFORE.smaps AFTER.smaps [--all]')
    before, after = resident_by_name(args[0]), resident_by_name(args[1])
    print('resident %d kB -> %d kB' % (sum(before.values()), sum(after.values())))
    rows = sorted(((after[k] - before[k], before[k], after[k], k) for k in set(before) | set(after)), reverse=True)
    for change, b, a, name in rows:
        if '--all' in sys.argv or abs(change) >= 40:
            print('%+8d %8d %8d  %s' % (change, b, a, name))


if __name__ == '__main__':
    main()
