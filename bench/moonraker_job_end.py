"""`trolvin monitor` against the stand-in Moonraker on loopback: the time from
the host's notify_status_update that ends a job to the monitor's line that
the job's print is recorded (the file's metadata asked for, the print and its
usage committed), over 20 jobs; then the monitor's RSS with 4 Moonraker
printers connected and idle.
    python3 bench/moonraker_job_end.py [BUILD_DIR]"""
import os
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "standins"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "links"))
from monitor_journey import Journey  # noqa: E402
from monitor_lines import follow_lines  # noqa: E402
from moonraker_process import MoonrakerHost  # noqa: E402

JOBS = 20


with tempfile.TemporaryDirectory() as root:
    host = MoonrakerHost()
    journey = Journey(sys.argv[1] if len(sys.argv) > 1 else "build/default", root)
    try:
        for index in range(4):
            journey.call("save_printer", {"printer": {"name": f"K{index}", "kind": "moonraker", "host": "127.0.0.1",
                                                      "port": host.port}})
        process, _ = journey.monitor()
        journey.wait_for("all connected",
                         lambda: all(p["state"]["link"] == "connected" for p in journey.call("get_printers")), 30)
        seen = []
        threading.Thread(target=follow_lines, args=(os.path.join(root, "monitor0.log"), seen), daemon=True).start()
        delays = []
        for job in range(JOBS):
            name = f"Teil{job}"
            host.command(file=f"{name}.gcode", metadata={"filament_total": 1000.0, "filament_weight_total": 3.0})
            host.command(start=f"{name}.gcode")
            journey.wait_for("the job followed", lambda: all(p["state"]["job"] for p in journey.call("get_printers")))
            ended = time.monotonic()
            host.command(end="complete", filament_used=1000.0)
            marker = f"Druck „{name}“ aufgezeichnet"
            journey.wait_for("4 prints", lambda: sum(marker in line for _, line in seen) == 4)
            delays.append(max(at for at, line in seen if marker in line) - ended)
        time.sleep(5)
        rss = [line.strip() for line in open(f"/proc/{process.pid}/status") if line.startswith(("VmRSS", "VmHWM"))]
        print(f"job end → print line, 4 printers, {JOBS} jobs: median {statistics.median(delays) * 1000:.1f} ms, "
              f"max {max(delays) * 1000:.1f} ms")
        print(" ".join(rss))
    finally:
        journey.end()
        host.stop()
