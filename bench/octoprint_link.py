"""`trolvin monitor` with OctoPrint printers (stand-ins on loopback): how long
from the host pushing a job's end to its print in the database, and what four
idle links cost (CPU over a minute, resident memory).
    /usr/bin/python3 bench/octoprint_link.py [BUILD_DIR]"""
import os
import sqlite3
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "standins"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "links"))
from monitor_journey import Journey  # noqa: E402
from octoprint_host import OctoPrintHost  # noqa: E402

KEY = "B3NCHB3NCHB3NCH"
ROUNDS = 10


def prints(database):
    with sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5) as db:
        return db.execute("SELECT COUNT(*) FROM prints").fetchone()[0]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    with tempfile.TemporaryDirectory() as root:
        hosts = [OctoPrintHost(KEY, lifetime=600) for _ in range(4)]
        journey = Journey(build, root)
        try:
            for n, host in enumerate(hosts):
                journey.call("save_printer", {"printer": {"name": f"O{n}", "kind": "octoprint", "host": "127.0.0.1",
                                                          "port": host.port, "secret": KEY}})
            database = os.path.join(root, "data", "Trolvin", "trolvin.db")
            process, _ = journey.monitor()
            journey.wait_for("all connected", lambda: all(
                p["state"]["link"] == "connected" for p in journey.call("get_printers")), 30)
            time.sleep(2)

            def ticks():
                fields = open(f"/proc/{process.pid}/stat").read().split(")")[1].split()
                return int(fields[11]) + int(fields[12])

            t0, w0 = ticks(), time.monotonic()
            time.sleep(60)
            t1, w1 = ticks(), time.monotonic()
            print("idle CPU %% (4 links, 60 s): %.3f" % (100.0 * (t1 - t0) / os.sysconf("SC_CLK_TCK") / (w1 - w0)))
            print("".join(line for line in open(f"/proc/{process.pid}/status") if line.startswith(("VmRSS", "VmHWM"))),
                  end="")

            host = hosts[0]
            waits = []
            for n in range(ROUNDS):
                host.start_job(f"bench/part{n}.gcode", {"tool0": {"length": 1000.0}})
                journey.wait_for("the job", lambda: (journey.call("get_printers")[0]["state"]["job"] or {}).get(
                    "name") == f"part{n}.gcode")
                before = prints(database)
                sent = time.monotonic()
                host.finish()
                while prints(database) == before:
                    time.sleep(0.002)
                waits.append(time.monotonic() - sent)
            print("end pushed → print stored, %d jobs: median %.1f ms, max %.1f ms" % (
                ROUNDS, statistics.median(waits) * 1000, max(waits) * 1000))
        finally:
            journey.end()
            for host in hosts:
                host.stop()


if __name__ == "__main__":
    main()
