"""`trolvin serve --monitor` against a stand-in Bambu printer on loopback: one
process serves and runs the printer's link, so a paired device sees the printer
connected through `get_printers` over HTTPS; while a monitor already records,
it says so and serves without links; SIGTERM ends it and the link with it.
    python3 tests/links/serve_monitor_journey.py BUILD_DIR"""

import hashlib
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
from bambu_broker import BambuBroker  # noqa: E402
from monitor_journey import CODE, SERIAL, Journey, tray  # noqa: E402

READY = re.compile(r"Trolvin im Netzwerk: https://[^:]+:(\d+) \(Fingerabdruck SHA256:([0-9A-Fa-f:]+)\)")


class Served:
    """`trolvin serve --monitor` on a free loopback port, its lines in a log."""

    def __init__(self, journey):
        self.log = open(os.path.join(journey.root, f"serve{len(journey.monitors)}.log"), "w+")
        self.process = subprocess.Popen([journey.trolvin, "serve", "--monitor", "--address", "127.0.0.1", "--port", "0"],
                                        env=journey.env, stdout=subprocess.DEVNULL, stderr=self.log)
        journey.monitors.append((self.process, self.log))
        ready = journey.wait_for("the ready line", lambda: READY.search(self.lines()))
        self.port = int(ready.group(1))
        self.fingerprint = ready.group(2).replace(":", "").lower()
        identity = open(os.path.join(journey.env["XDG_DATA_HOME"], "Trolvin", "server-identity.pem")).read()
        # Trust the served certificate alone; the host name is the machine's, so it is pinned by its hash too.
        self.tls = ssl.create_default_context(cadata=identity[identity.index("-----BEGIN CERTIFICATE-----"):])
        self.tls.check_hostname = False

    def lines(self):
        self.log.seek(0)
        return self.log.read()

    def call(self, command, token):
        request = urllib.request.Request(f"https://127.0.0.1:{self.port}/api/v1/call/{command}", data=b"{}",
                                         headers={"Authorization": f"Bearer {token}"}, method="POST")
        with urllib.request.urlopen(request, context=self.tls, timeout=10) as answer:
            peer = answer.fp.raw._sock.getpeercert(binary_form=True)
            assert hashlib.sha256(peer).hexdigest() == self.fingerprint, "served by another certificate"
            return json.loads(answer.read())

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        assert self.process.wait(timeout=10) == 0, self.lines()


def run(journey, broker):
    journey.call("save_printer", {"printer": {"name": "X1C", "kind": "bambu", "host": "127.0.0.1",
                                              "port": broker.port, "serial": SERIAL, "secret": CODE}})
    broker.publish({"print": {"command": "push_status", "gcode_state": "IDLE", "gcode_start_time": "0",
                              "mc_percent": 0, **tray(80)}})
    token = journey.call("create_device_token", {"name": "Telefon", "access": "read"})["token"]

    served = Served(journey)
    assert "Monitor läuft: 1 Drucker" in served.lines(), served.lines()
    journey.wait_for("connected over HTTPS", lambda: served.call("get_printers", token)[0]["state"]["link"] == "connected")
    # The lock is the monitor's: a monitor started now ends at once.
    second = subprocess.run([journey.trolvin, "monitor"], env=journey.env, capture_output=True, text=True, timeout=30)
    assert second.returncode == 1 and "Ein Monitor oder ein Fenster zeichnet schon auf" in second.stderr, second.stderr
    served.stop()
    assert journey.link_state()["link"] == "off", "the link ends with the server"
    assert CODE not in served.lines(), "a secret in the server's lines"

    # A monitor records already: said, and the inventory is served without a second connection.
    monitor, _ = journey.monitor()
    journey.wait_for("the monitor connected", lambda: journey.link_state()["link"] == "connected")
    served = Served(journey)
    assert "Ein Monitor oder ein Fenster zeichnet schon auf" in served.lines(), served.lines()
    assert "Monitor läuft" not in served.lines(), served.lines()
    assert served.call("get_printers", token)[0]["state"]["link"] == "connected"
    served.stop()
    assert monitor.poll() is None, "the monitor goes on"
    assert journey.link_state()["link"] == "connected", "the server ended the monitor's link"
    monitor.send_signal(signal.SIGTERM)
    assert monitor.wait(timeout=10) == 0


def main():
    with tempfile.TemporaryDirectory(prefix="trolvin-serve-monitor-") as root:
        broker = BambuBroker(root, SERIAL, CODE)
        journey = Journey(sys.argv[1], root)
        try:
            run(journey, broker)
        finally:
            journey.end()
            broker.stop()
    print("serve --monitor journey: ok")


if __name__ == "__main__":
    main()
