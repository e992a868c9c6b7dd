"""The benchmarks' view of a running monitor's standard error."""
import time


def follow_lines(log_path, seen):
    """Timestamps each monitor line as it is written (run it on a thread of its own)."""
    with open(log_path) as log:
        while True:
            line = log.readline()
            if line:
                seen.append((time.monotonic(), line))
            else:
                time.sleep(0.001)
