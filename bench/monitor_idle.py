"""`trolvin monitor` with 4 idle Bambu printers (stand-ins on one loopback
broker): its CPU over a minute and its resident memory. With --mixed the
four are of mixed kinds, a Bambu printer and one of each other kind that has
a stand-in (then Bambu again). With --secret-service the secrets are kept by
gnome-keyring in a D-Bus session of the benchmark's own, as on a desktop;
else in the 0600 file.
    /usr/bin/python3 bench/monitor_idle.py [BUILD_DIR] [--mixed] [--secret-service]
(Debian's python3: the OctoPrint stand-in is written on its python3-aiohttp.)"""
import os, sys, json, subprocess, tempfile, time
SECRET_SERVICE = "--secret-service" in sys.argv
MIXED = "--mixed" in sys.argv
sys.argv = [a for a in sys.argv if a not in ("--secret-service", "--mixed")]
if SECRET_SERVICE and "TROLVIN_BENCH_SESSION" not in os.environ:
    # The keyring's own folder, its login keyring the default one: nothing to prompt for.
    keyrings = tempfile.mkdtemp(prefix="trolvin-bench-keyring-")
    os.makedirs(os.path.join(keyrings, "keyrings"))
    open(os.path.join(keyrings, "keyrings", "default"), "w").write("login")
    os.environ.update(TROLVIN_BENCH_SESSION=keyrings, XDG_DATA_HOME=keyrings)
    script = " ".join(["exec", sys.executable, os.path.abspath(__file__), "--secret-service",
                       *(["--mixed"] if MIXED else []), *sys.argv[1:]])
    os.execvp("dbus-run-session", ["dbus-run-session", "--", "sh", "-c",
              "echo -n bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; " + script])
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "standins"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "links"))
from bambu_broker import BambuBroker
from monitor_journey import Journey, SERIAL, CODE


def octoprint(name):
    from octoprint_host import OctoPrintHost
    host = OctoPrintHost(CODE, lifetime=300)
    return host, {"name": name, "kind": "octoprint", "host": "127.0.0.1", "port": host.port, "secret": CODE}


def moonraker(name):
    from moonraker_process import MoonrakerHost
    host = MoonrakerHost(api_key=CODE)
    return host, {"name": name, "kind": "moonraker", "host": "127.0.0.1", "port": host.port, "secret": CODE}


def prusalink(name):
    from prusalink_host import PrusaLinkHost
    host = PrusaLinkHost("maker", CODE)
    return host, {"name": name, "kind": "prusalink", "host": "127.0.0.1", "port": host.port, "secret": CODE}


# The other kinds, each as a stand-in started and the printer that talks to it.
OTHER_KINDS = [moonraker, octoprint, prusalink]


def other_printers():
    made = []
    for make in OTHER_KINDS:
        try:
            made.append(make(f"P{len(made) + 1}"))
        except ImportError as missing:
            print(f"{make.__name__} left out: {missing}")
    return made


with tempfile.TemporaryDirectory() as root:
    b = BambuBroker(root, SERIAL, CODE)
    others = other_printers() if MIXED else []
    j = Journey(sys.argv[1] if len(sys.argv) > 1 else "build/default", root)
    if SECRET_SERVICE:
        j.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    try:
        for _, printer in others:
            j.call("save_printer", {"printer": printer})
        for i in range(4 - len(others)):
            j.call("save_printer", {"printer": {"name": f"B{i}", "kind": "bambu", "host": "127.0.0.1", "port": b.port, "serial": SERIAL, "secret": CODE}})
        print("kinds:", " ".join(x["kind"] for x in j.call("get_printers")))
        if SECRET_SERVICE:
            kept = os.path.join(root, "data", "Trolvin", "printer-secrets.json")
            assert not os.path.exists(kept) or CODE not in open(kept).read(), "the codes went to the file"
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
        mapped = {l.split()[-1] for l in open(f"/proc/{p.pid}/maps") if "libsecret" in l or "libgio" in l}
        print("libsecret/GIO mapped:", " ".join(sorted(mapped)) or "none")
    finally:
        j.end(); b.stop()
        for host, _ in others:
            host.stop()
        if SECRET_SERVICE:
            subprocess.run(["rm", "-rf", os.environ["TROLVIN_BENCH_SESSION"]])
