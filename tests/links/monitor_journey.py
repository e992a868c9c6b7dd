"""`trolvin monitor` against a stand-in Bambu printer on loopback: it pins the
printer's certificate, follows a job, survives a SIGKILL in the middle of it
and records the job as exactly one print; a second monitor is refused, a wrong
access code is a state until the code is changed, a port where nothing listens
is "Drucker nicht erreichbar", SIGTERM ends it. With the code kept by a
Secret Service (gnome-keyring in a D-Bus session of the journey's own) the
monitor still connects and maps no libsecret.
    python3 tests/links/monitor_journey.py BUILD_DIR"""

import json
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
from bambu_broker import BambuBroker, free_port  # noqa: E402

SERIAL = "01S00A000000001"
OTHER_SERIAL = "01S00A000000002"
CODE = "31415926"
START = 1767225600
TAG = "A1B2C3D4E5F60718293A4B5C6D7E8F90"


def tray(remain):
    return {"ams": {"ams": [{"id": "0", "tray": [
        {"id": "0"},
        {"id": "1", "tray_type": "PLA", "tray_sub_brands": "PLA Basic", "tray_color": "000000FF",
         "remain": remain, "tray_uuid": TAG}]}]}}


def load_tagged_spool(journey, broker, printer_id):
    """A 1000 g spool in the slot of the tagged tray, which reports 80 %."""
    spool = journey.call("save_spool", {"spool": {
        "manufacturer": "Bambu Lab", "name_en": "", "type": "PLA Basic", "color": "#000000", "color_name_en": "Black",
        "color_name_de": "Schwarz", "diameter": 1.75, "weight_total": 1000, "weight_empty": 250,
        "weight_remaining": 1000, "location": "", "in_stock_spools": 1, "in_stock_refills": 0}})
    journey.call("set_slot_spool", {"printer_id": printer_id, "slot": 1, "spool_id": spool["id"]})
    broker.publish({"print": {"command": "push_status", "gcode_state": "IDLE", "gcode_start_time": "0",
                              "mc_percent": 0, **tray(80)}})
    return spool


class Journey:
    def __init__(self, build, root):
        self.trolvin = os.path.join(build, "trolvin")
        self.env = dict(os.environ, HOME=root, XDG_DATA_HOME=os.path.join(root, "data"),
                        XDG_CONFIG_HOME=os.path.join(root, "config"),
                        DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/trolvin-test-bus")
        self.env.pop("XDG_RUNTIME_DIR", None)
        self.root = root
        self.monitors = []

    def call(self, command, args=None, ok=True):
        done = subprocess.run([self.trolvin, "call", command, json.dumps(args or {})], env=self.env,
                              capture_output=True, text=True, timeout=30)
        if ok and done.returncode != 0:
            raise AssertionError(f"{command}: {done.stderr}")
        return json.loads(done.stdout) if done.returncode == 0 else done.stderr

    def monitor(self):
        log = open(os.path.join(self.root, f"monitor{len(self.monitors)}.log"), "w+")
        process = subprocess.Popen([self.trolvin, "monitor"], env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        self.monitors.append((process, log))
        return process, log

    @staticmethod
    def wait_for(what, check, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = check()
            if found:
                return found
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}")

    def link_state(self):
        return self.call("get_printers")[0]["state"]

    def end(self):
        for process, log in self.monitors:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()


KEYRING_PART = "--keyring-held-code"


def main():
    build = sys.argv[1]
    if KEYRING_PART in sys.argv:
        run_in_part(build, run_keyring_held)
        return
    run_in_part(build, run)
    with tempfile.TemporaryDirectory(prefix="trolvin-monitor-") as root:
        brokers = []
        journey = Journey(build, root)
        try:
            for serial in (SERIAL, OTHER_SERIAL):
                os.makedirs(os.path.join(root, serial))
                brokers.append(BambuBroker(os.path.join(root, serial), serial, CODE))
            run_two_printers(journey, brokers)
        finally:
            journey.end()
            for broker in brokers:
                broker.stop()
    in_keyring_session(build)
    print("monitor journey: ok")


def run_in_part(build, part):
    """One printer's stand-in and a folder of the part's own."""
    keep = os.environ.get("TROLVIN_KEEP_JOURNEY")
    with tempfile.TemporaryDirectory(prefix="trolvin-monitor-") as root:
        if keep:
            print("journey folder:", root)
        broker = BambuBroker(root, SERIAL, CODE)
        journey = Journey(build, root)
        try:
            part(journey, broker)
        finally:
            journey.end()
            broker.stop()
            if keep:
                subprocess.run(["sh", "-c", f"cat {root}/monitor*.log; tail -20 {root}/mosquitto.log"])


def in_keyring_session(build):
    """This journey again, its keyring part, in a D-Bus session with a
    gnome-keyring of its own: its login keyring the default one, unlocked."""
    with tempfile.TemporaryDirectory(prefix="trolvin-keyring-") as keyrings:
        os.makedirs(os.path.join(keyrings, "keyrings"))
        with open(os.path.join(keyrings, "keyrings", "default"), "w") as default:
            default.write("login")
        part = " ".join(shlex.quote(arg) for arg in (sys.executable, os.path.abspath(__file__), build, KEYRING_PART))
        done = subprocess.run(["dbus-run-session", "--", "sh", "-c",
                               "echo -n journey | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
                               "exec " + part], env=dict(os.environ, XDG_DATA_HOME=keyrings),
                              timeout=120)
        assert done.returncode == 0, "the part with the keyring-held code failed"


def run_keyring_held(journey, broker):
    """The code in the Secret Service: an idle monitor has it (the stand-in
    accepts no other) from a short-lived child, and libsecret, libgcrypt and
    GIO stay out of the monitor."""
    journey.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    journey.call("save_printer", {"printer": {"name": "X1C", "kind": "bambu", "host": "127.0.0.1",
                                              "port": broker.port, "serial": SERIAL, "secret": CODE}})
    kept = os.path.join(journey.root, "data", "Trolvin", "printer-secrets.json")
    assert not os.path.exists(kept) or CODE not in open(kept).read(), "the code went to the file, not the keyring"
    broker.publish({"print": {"command": "push_status", "gcode_state": "IDLE", "gcode_start_time": "0",
                              "mc_percent": 0}})
    process, log = journey.monitor()
    journey.wait_for("connected with the keyring's code", lambda: journey.link_state()["link"] == "connected")
    libraries = mapped_libraries(process)
    for name in ("libsecret", "libgcrypt", "libgio"):
        assert not loaded(libraries, name), f"{name} in the monitor: {sorted(libraries)}"
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0, "SIGTERM ends the monitor cleanly"
    log.seek(0)
    assert CODE not in log.read(), "a secret in the monitor's lines"


def mapped_libraries(process):
    with open(f"/proc/{process.pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if "/" in line}


def loaded(libraries, name):
    return any(library.startswith(name) for library in libraries)


# GIO's proxy lookup: its modules, and the settings backend the GNOME one reads.
PROXY_MODULES = ("libgiolibproxy", "libgiognomeproxy", "libdconfsettings")


def proxy_modules(process):
    """Which of them the process has loaded: a printer on the local network
    is reached directly, and no proxy is ever asked to carry its key."""
    libraries = mapped_libraries(process)
    return [name for name in PROXY_MODULES if loaded(libraries, name)]


def run_two_printers(journey, brokers):
    """Two printers, each with its own certificate: each connection is checked
    against its own printer's pin. The second one is known by a host name."""
    for broker, host in zip(brokers, ("127.0.0.1", "localhost")):
        journey.call("save_printer", {"printer": {"name": broker.serial, "kind": "bambu", "host": host,
                                                  "port": broker.port, "serial": broker.serial, "secret": CODE}})
    process, log = journey.monitor()
    states = lambda: [printer["state"] for printer in journey.call("get_printers")]  # noqa: E731
    journey.wait_for("both connected", lambda: all(state["link"] == "connected" for state in states()))
    # The first printer comes back with a new certificate: its own pin refuses it, the other link stays.
    brokers[0].stop()
    brokers[0] = BambuBroker(brokers[0].folder, SERIAL, CODE, port=brokers[0].port)
    journey.wait_for("the pin refusing the new certificate",
                     lambda: (states()[0]["message"] or "").startswith("Das Zertifikat des Druckers hat sich geändert"))
    assert states()[1]["link"] == "connected", states()
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0


def run(journey, broker):
    printer = journey.call("save_printer", {"printer": {"name": "X1C", "kind": "bambu", "host": "127.0.0.1",
                                                        "port": broker.port, "serial": SERIAL, "secret": "00000000"}})
    spool = load_tagged_spool(journey, broker, printer["id"])

    # "Verbindung testen": one connection, what it found, nothing stored.
    sent = {"name": "X1C", "kind": "bambu", "host": "127.0.0.1", "port": broker.port, "serial": SERIAL}
    found = journey.call("test_printer", {"printer": dict(sent, secret=CODE)})
    assert found["link"] == "connected" and found["message"] is None, found
    assert found["slots"] == [{"slot": 1, "label": "AMS 1 · Slot 2", "reported": {
        "material": "PLA", "color": "#000000", "remain_percent": 80, "tag": TAG}}], found
    refused = journey.call("test_printer", {"printer": dict(sent, id=printer["id"])})
    assert refused == {"link": "error", "message": "Zugangscode abgelehnt", "slots": []}, refused
    nowhere = journey.call("test_printer", {"printer": dict(sent, port=free_port(), secret=CODE)})
    assert nowhere["link"] == "error" and nowhere["message"] == "Drucker nicht erreichbar", nowhere
    assert journey.call("get_printers")[0]["state"]["link"] == "off", "a test stores no state"

    # A wrong access code is a state of the printer, and the code is in no line.
    process, log = journey.monitor()
    journey.wait_for("Zugangscode abgelehnt", lambda: journey.link_state()["message"] == "Zugangscode abgelehnt")
    # The code changed while the link runs: it is read again after the refusal, not kept for the link's life.
    journey.call("save_printer", {"printer": {"id": printer["id"], "name": "X1C", "kind": "bambu",
                                              "host": "127.0.0.1", "port": broker.port, "serial": SERIAL,
                                              "secret": CODE}})
    journey.wait_for("connected with the new code", lambda: journey.link_state()["link"] == "connected")
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0, "SIGTERM ends the monitor cleanly"
    log.seek(0)
    lines = log.read()
    assert "Zugangscode abgelehnt" in lines, lines
    assert "00000000" not in lines and CODE not in lines, "a secret in the monitor's lines"

    journey.call("save_printer", {"printer": {"id": printer["id"], "name": "X1C", "kind": "bambu",
                                              "host": "127.0.0.1", "port": broker.port, "serial": SERIAL,
                                              "secret": CODE}})
    process, log = journey.monitor()
    journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected")
    # An idle link with its code in the file loads neither libcurl (a job's file) nor libsecret,
    # and a monitor of Bambu printers alone no libsoup (the links spoken over HTTP).
    libraries = mapped_libraries(process)
    assert loaded(libraries, "libmosquitto") and not loaded(libraries, "libcurl"), libraries
    assert not loaded(libraries, "libsecret") and not loaded(libraries, "libsoup"), libraries
    stored = journey.call("get_printers")[0]
    assert stored["slots"][1]["reported"]["tag"] == TAG, stored
    second = subprocess.run([journey.trolvin, "monitor"], env=journey.env, capture_output=True, text=True, timeout=30)
    assert second.returncode == 1 and "Ein Monitor oder ein Fenster zeichnet schon auf" in second.stderr, second.stderr

    broker.publish({"print": {"command": "project_file", "param": "Metadata/plate_1.gcode", "subtask_name": "Halter",
                              "url": "ftp:///Halter.gcode.3mf", "ams_mapping": [1], "result": "success"}})
    broker.publish({"print": {"gcode_state": "RUNNING", "subtask_name": "Halter", "gcode_file": "Halter.gcode.3mf",
                              "task_id": "0", "gcode_start_time": str(START), "mc_percent": 10, "layer_num": 4,
                              "total_layer_num": 40, "mc_remaining_time": 30}})
    journey.wait_for("the job", lambda: (journey.link_state()["job"] or {}).get("name") == "Halter")
    # Killed in the middle of the job; a new monitor takes it up.
    process.kill()
    process.wait()
    broker.publish({"print": {"mc_percent": 60, "layer_num": 24, **tray(76)}})
    process, log = journey.monitor()
    journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected")
    broker.publish({"print": {"gcode_state": "FINISH", "mc_percent": 100, "layer_num": 40, **tray(75)}})
    prints = journey.wait_for("the print", lambda: journey.call("get_prints") or None)
    assert loaded(mapped_libraries(process), "libcurl"), "the job's file was asked for"
    # Seen again after another restart: still the one print.
    process.kill()
    process.wait()
    process, log = journey.monitor()
    journey.wait_for("connected after the end", lambda: journey.link_state()["link"] == "connected")
    time.sleep(1)
    prints = journey.call("get_prints")
    assert len(prints) == 1, prints
    recorded = prints[0]
    assert recorded["name"] == "Halter" and recorded["status"] == "done", recorded
    assert recorded["printer_id"] == printer["id"], recorded
    # Without the file: the tagged tray's drop, 80 % → 75 % of 1000 g.
    assert recorded["usages"] == [{"spool_id": spool["id"], "grams": 50.0}], recorded
    assert journey.call("get_spool", {"id": spool["id"]})["weight_remaining"] == 950.0
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0
    assert journey.link_state()["link"] == "off", journey.link_state()

    # Nothing listens at the printer's port: the refused handshake is a loss the link says and retries.
    journey.call("save_printer", {"printer": {"id": printer["id"], "name": "X1C", "kind": "bambu",
                                              "host": "127.0.0.1", "port": free_port(), "serial": SERIAL}})
    process, log = journey.monitor()
    journey.wait_for("Drucker nicht erreichbar", lambda: journey.link_state()["message"] == "Drucker nicht erreichbar")
    assert journey.link_state()["link"] == "error", journey.link_state()
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0


if __name__ == "__main__":
    main()
