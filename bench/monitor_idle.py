"""`trolvin monitor` with 4 idle Bambu printers (stand-ins on one loopback
broker): its CPU over a minute and its resident memory.
    python3 bench/monitor_idle.py [BUILD_DIR]"""
import os, sys, json, subprocess, tempfile, time
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "standins"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "links"))
from bambu_broker import BambuBroker
from monitor_journey import Journey, SERIAL, CODE
with tempfile.TemporaryDirectory() as root:
    b = BambuBroker(root, SERIAL, CODE)
    j = Journey(sys.argv[1] if len(sys.argv) > 1 else "build/default", root)
    try:
        for i in range(4):
            j.call("save_printer", {"printer": {"name": f"P{i}", "kind": "bambu", "host": "127.0.0.1", "port": b.port, "serial": SERIAL, "secret": CODE}})
        b.publish({"print": {"command": "push_status", "gcode_state": "IDLE", "gcode_start_time": "0", "mc_percent": 0}})
        p, log = j.monitor()
        j.wait_for("all connected", lambda: all(x["state"]["link"] == "connected" for x in j.call("get_printers")), 30)
        time.sleep(5)
        def ticks():
            f = open(f"/proc/{p.pid}/stat").read().split(")")[1].split()
            return int(f[11]) + int(f[12])
        t0, w0 = ticks(), time.monotonic()
        time.sleep(60)
        t1, w1 = ticks(), time.monotonic()
        hz = os.sysconf("SC_CLK_TCK")
        rss = [l for l in open(f"/proc/{p.pid}/status") if l.startswith(("VmRSS", "VmHWM"))]
        print("cpu %", 100.0 * (t1 - t0) / hz / (w1 - w0))
        print("".join(rss))
    finally:
        j.end(); b.stop()
