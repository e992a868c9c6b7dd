"""`trolvin monitor` against 4 stand-in PrusaLink hosts on loopback: the time
from the status answer that first tells of a job's end to the monitor's line
that its print is recorded (the job asked for, the print and its usage
committed), over 5 jobs on each printer; then the monitor's CPU over a minute
with the 4 printers idle (one status question each 60 s) and its RSS.
    /usr/bin/python3 bench/prusalink_job_end.py [BUILD_DIR]"""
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
from prusalink_host import PrusaLinkHost, sample_job  # noqa: E402

JOBS = 5
PASSWORD = "bench-password"


def ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().split(")")[1].split()
    return int(fields[11]) + int(fields[12])


with tempfile.TemporaryDirectory() as root:
    hosts = [PrusaLinkHost("maker", PASSWORD) for _ in range(4)]
    journey = Journey(sys.argv[1] if len(sys.argv) > 1 else "build/default", root)
    try:
        # The floor: the same monitor without any printer.
        process, _ = journey.monitor()
        time.sleep(5)
        floor = [line.strip() for line in open(f"/proc/{process.pid}/status") if line.startswith("VmRSS")]
        process.terminate()
        process.wait(10)
        for index, host in enumerate(hosts):
            journey.call("save_printer", {"printer": {"name": f"P{index}", "kind": "prusalink", "host": "127.0.0.1",
                                                      "port": host.port, "secret": PASSWORD}})
        delays = []
        # A monitor each job: after an end the next question is the idle one, a minute later.
        for job in range(JOBS):
            name = f"Teil{job}"
            for host in hosts:
                host.set("PRINTING", sample_job(100 + job, f"{name}.bgcode", [3.0], progress=50))
            process, _ = journey.monitor()
            seen = []
            log_path = os.path.join(root, f"monitor{job + 1}.log")
            threading.Thread(target=follow_lines, args=(log_path, seen), daemon=True).start()
            journey.wait_for("the jobs followed", lambda: all(
                (p["state"]["job"] or {}).get("name") == name for p in journey.call("get_printers")), 30)
            for host in hosts:
                host.set("FINISHED", progress=100)
            for index, host in enumerate(hosts):
                marker = f"Drucker „P{index}“: Druck „{name}“ aufgezeichnet"
                at = journey.wait_for(marker, lambda: next((at for at, line in seen if marker in line), None), 15)
                delays.append(at - host.end_answered)
            if job < JOBS - 1:
                process.terminate()
                process.wait(10)
        for host in hosts:
            host.set("IDLE")
        time.sleep(65)  # past the next question of each, the idle one
        t0, w0 = ticks(process.pid), time.monotonic()
        time.sleep(60)
        t1, w1 = ticks(process.pid), time.monotonic()
        rss = [line.strip() for line in open(f"/proc/{process.pid}/status") if line.startswith(("VmRSS", "VmHWM"))]
        print(f"end told by the status → print line, 4 printers × {JOBS} jobs: "
              f"median {statistics.median(delays) * 1000:.1f} ms, max {max(delays) * 1000:.1f} ms")
        print(f"cpu, 4 idle printers: {100.0 * (t1 - t0) / os.sysconf('SC_CLK_TCK') / (w1 - w0):.3f} %")
        print(" ".join(rss), "– no printer:", " ".join(floor))
    finally:
        journey.end()
        for host in hosts:
            host.stop()
