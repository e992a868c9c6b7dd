"""A Bambu printer's MQTT side for tests, on loopback: mosquitto with TLS (a
test CA made here, the printer's certificate with the serial as its common
name), the LAN user "bblp" with its access code, and a player that publishes
the printer's reports. Every report is published as the printer's whole
state so far, retained: a client that connects late (a monitor restarted in
the middle of a job) gets the state at once, as after pushall.

For tests in another language it runs as a process:
    python3 bambu_broker.py FOLDER SERIAL ACCESS_CODE
prints {"port": N} once the broker listens, then publishes each report read
from standard input (one JSON object a line), answering "ok" or "error: ..."
for each; it ends the broker at the end of its input or on SIGTERM."""

import getpass
import json
import os
import signal
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run(*args, **kwargs):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


def make_certificates(folder, serial):
    ca_key, ca_cert = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, request, cert = (os.path.join(folder, name) for name in ("printer.key", "printer.csr", "printer.pem"))
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Trolvin Test CA",
        "-keyout", ca_key, "-out", ca_cert)
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={serial}", "-keyout", key, "-out", request)
    run("openssl", "x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
        "-out", cert)
    return ca_cert, cert, key


def stop_process(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def merge(state, report):
    for key, value in report.items():
        if isinstance(value, dict) and isinstance(state.get(key), dict):
            merge(state[key], value)
        else:
            state[key] = value


class BambuBroker:
    def __init__(self, folder, serial, access_code, port=None):
        """`port`: the one of a broker stopped before (a printer that came back with a new certificate)."""
        self.folder, self.serial, self.access_code = folder, serial, access_code
        self.port = port or free_port()
        self.state = {}
        self.ca, self.cert, self.key = make_certificates(folder, serial)
        passwords = os.path.join(folder, "passwords")
        open(passwords, "w").close()
        run("mosquitto_passwd", "-b", passwords, "bblp", access_code)
        os.chmod(passwords, 0o600)
        config = os.path.join(folder, "mosquitto.conf")
        with open(config, "w") as out:
            # Started as root, mosquitto would become the user "mosquitto", who
            # cannot read the test's folder: it stays whoever runs the test.
            out.write(f"user {getpass.getuser()}\nlistener {self.port} 127.0.0.1\n"
                      f"cafile {self.ca}\ncertfile {self.cert}\nkeyfile {self.key}\n"
                      f"password_file {passwords}\nallow_anonymous false\npersistence false\n")
        self.process = subprocess.Popen(["mosquitto", "-c", config], stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(folder, "mosquitto.log"), "w"))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.5).close()
                return
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("mosquitto did not start")

    def publish(self, report):
        """Merges one report into the printer's state and sends the state."""
        command = (report.get("print") or {}).get("command")
        if command not in ("project_file", "stop"):
            merge(self.state, report)
        # A command's echo is sent as it is, never kept.
        payload = report if command in ("project_file", "stop") else self.state
        retain = [] if command in ("project_file", "stop") else ["-r"]
        run("mosquitto_pub", "-h", "127.0.0.1", "-p", str(self.port), "--cafile", self.ca, "--insecure",
            "-u", "bblp", "-P", self.access_code, "-t", f"device/{self.serial}/report", *retain,
            "-m", json.dumps(payload), timeout=10)

    def stop(self):
        stop_process(self.process)


def serve(folder, serial, access_code):
    broker = BambuBroker(folder, serial, access_code)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        print(json.dumps({"port": broker.port}), flush=True)
        for line in sys.stdin:
            if not line.strip():
                continue
            try:
                broker.publish(json.loads(line))
                print("ok", flush=True)
            except (ValueError, subprocess.SubprocessError) as error:
                print(f"error: {error}", flush=True)
    finally:
        broker.stop()


if __name__ == "__main__":
    serve(*sys.argv[1:4])
