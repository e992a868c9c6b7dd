"""`trolvin monitor` against a stand-in OctoPrint on loopback: a wrong API key
is "Zugang abgelehnt" until the key is changed; a job done, a job cancelled
part-way (each tool's length × completion), a session the host ends, a host that drops in the middle
of a job and comes back (one print, not two), the same after the monitor is
killed mid-job; without a websocket the job is polled; an answer that is no
job and one far too large are "Unerwartete Antwort von OctoPrint …".
    python3 tests/links/octoprint_journey.py BUILD_DIR"""

import math
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
sys.path.insert(0, os.path.dirname(__file__))
from monitor_journey import Journey, proxy_modules  # noqa: E402
from octoprint_host import OctoPrintHost, free_port  # noqa: E402

KEY = "A1B2C3D4E5F60718293A4B5C6D7E8F90"
WRONG = "0000DEADBEEF0000"


def grams(length_mm, density, share=1.0):
    """A length of 1.75 mm filament, as the print records it (whole milligrams)."""
    return round(math.pi * (1.75 / 2) ** 2 * length_mm / 1000 * density * share, 3)


def spool(journey, material):
    return journey.call("save_spool", {"spool": {
        "manufacturer": "Bambu Lab", "name_en": "", "type": material, "color": "#000000",
        "color_name_en": "Black", "color_name_de": "Schwarz", "diameter": 1.75, "weight_total": 1000,
        "weight_empty": 250, "weight_remaining": 1000, "location": "", "in_stock_spools": 1,
        "in_stock_refills": 0}})


def main():
    build = sys.argv[1]
    keep = os.environ.get("TROLVIN_KEEP_JOURNEY")
    with tempfile.TemporaryDirectory(prefix="trolvin-octoprint-") as root:
        hosts = []
        journey = Journey(build, root)
        try:
            run(journey, hosts)
        finally:
            journey.end()
            for host in hosts:
                host.stop()
            if keep:
                subprocess.run(["sh", "-c", f"cat {root}/monitor*.log"])
    print("octoprint journey: ok")


def run(journey, hosts):
    host = OctoPrintHost(KEY)
    hosts.append(host)
    sent = {"name": "Mk3", "kind": "octoprint", "host": "127.0.0.1", "port": host.port}
    printer = journey.call("save_printer", {"printer": dict(sent, secret=WRONG)})
    assert printer["has_secret"] is True and "secret" not in printer, printer
    pla, petg = spool(journey, "PLA Basic"), spool(journey, "PETG HF")
    for slot, loaded in ((0, pla), (1, petg)):
        journey.call("set_slot_spool", {"printer_id": printer["id"], "slot": slot, "spool_id": loaded["id"]})

    # "Verbindung testen": the key given, else the stored one; nothing stored.
    found = journey.call("test_printer", {"printer": dict(sent, secret=KEY)})
    assert found == {"link": "connected", "message": None, "slots": []}, found
    refused = journey.call("test_printer", {"printer": dict(sent, id=printer["id"])})
    assert refused == {"link": "error", "message": "Zugang abgelehnt", "slots": []}, refused
    nowhere = journey.call("test_printer", {"printer": dict(sent, port=free_port(), secret=KEY)})
    assert nowhere == {"link": "error", "message": "Drucker nicht erreichbar", "slots": []}, nowhere
    keyless = journey.call("test_printer", {"printer": sent})
    assert keyless == {"link": "error", "message": "Kein API-Schlüssel gespeichert", "slots": []}, keyless
    assert journey.link_state()["link"] == "off", "a test stores no state"

    # A wrong key is a state; the key changed while the monitor runs is read again.
    process, log = journey.monitor()
    journey.wait_for("Zugang abgelehnt", lambda: journey.link_state()["message"] == "Zugang abgelehnt")
    assert journey.link_state()["link"] == "error"
    journey.call("save_printer", {"printer": dict(sent, id=printer["id"], secret=KEY)})
    journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected", seconds=30)
    assert proxy_modules(process) == [], "the link asked the desktop's proxy"
    assert host.logins >= 1

    # A job done: the length of tool0 weighed with the PLA spool in slot 0.
    host.start_job("parts/halter.gcode", {"tool0": {"length": 1000.0, "volume": 2.4}})
    journey.wait_for("the job", lambda: (journey.link_state()["job"] or {}).get("name") == "halter.gcode")
    host.progress(50.0)
    journey.wait_for("its progress", lambda: journey.link_state()["job"]["progress"] == 50.0)
    assert journey.link_state()["job"]["status"] == "running", journey.link_state()
    host.finish()
    done = journey.wait_for("the print", lambda: journey.call("get_prints") or None)
    assert len(done) == 1 and done[0]["name"] == "halter.gcode" and done[0]["status"] == "done", done
    assert done[0]["printer_id"] == printer["id"], done
    assert done[0]["usages"] == [{"spool_id": pla["id"], "grams": grams(1000, 1.24)}], done
    journey.wait_for("no job", lambda: journey.link_state()["job"] is None)

    # Cancelled at a quarter: both tools × 25 %, each with its spool's density.
    host.start_job("parts/deckel.gcode", {"tool0": {"length": 2000.0}, "tool1": {"length": 1000.0}})
    host.progress(25.0)
    journey.wait_for("the second job", lambda: (journey.link_state()["job"] or {}).get("progress") == 25.0)
    host.cancel()
    prints = journey.wait_for("the cancelled print", lambda: [p for p in journey.call("get_prints")
                                                              if p["name"] == "deckel.gcode"] or None)
    time.sleep(0.5)
    assert len([p for p in journey.call("get_prints") if p["name"] == "deckel.gcode"]) == 1, "two events, one print"
    assert prints[0]["status"] == "cancelled", prints
    assert prints[0]["usages"] == [{"spool_id": pla["id"], "grams": grams(2000, 1.24, 0.25)},
                                   {"spool_id": petg["id"], "grams": grams(1000, 1.27, 0.25)}], prints

    # The host ends the session: the link logs in again.
    logins = host.logins
    host.require_reauth()
    journey.wait_for("a new login", lambda: host.logins > logins and len(host.sockets) == 1)
    assert journey.link_state()["link"] == "connected", journey.link_state()

    # The host drops in the middle of a job and comes back: followed on, one print.
    host.start_job("parts/clip.gcode", {"tool0": {"length": 500.0}})
    journey.wait_for("the third job", lambda: (journey.link_state()["job"] or {}).get("name") == "clip.gcode")
    host.drop()
    journey.wait_for("the loss", lambda: journey.link_state()["message"] == "Drucker nicht erreichbar")
    host.progress(70.0)
    host.come_back()
    journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected", seconds=30)
    journey.wait_for("the job followed on", lambda: (journey.link_state()["job"] or {}).get("progress") == 70.0)
    # Killed in the middle of it too; a new monitor finds the job under its key.
    process.kill()
    process.wait()
    host.progress(80.0)
    process, log = journey.monitor()
    journey.wait_for("the job after the restart", lambda: (journey.link_state()["job"] or {}).get("progress") == 80.0)
    host.finish()
    clips = journey.wait_for("the third print", lambda: [p for p in journey.call("get_prints")
                                                         if p["name"] == "clip.gcode"] or None)
    process.kill()
    process.wait()
    process, log = journey.monitor()
    journey.wait_for("connected after the end", lambda: journey.link_state()["link"] == "connected")
    time.sleep(1)
    clips = [p for p in journey.call("get_prints") if p["name"] == "clip.gcode"]
    assert len(clips) == 1 and clips[0]["status"] == "done", clips
    assert clips[0]["usages"] == [{"spool_id": pla["id"], "grams": grams(500, 1.24)}], clips
    assert journey.call("get_spool", {"id": pla["id"]})["weight_remaining"] == round(
        1000 - grams(1000, 1.24) - grams(2000, 1.24, 0.25) - grams(500, 1.24), 3)
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0, "SIGTERM ends the monitor cleanly"
    assert journey.link_state()["link"] == "off", journey.link_state()
    host.stop()

    # No websocket: the job is polled, and its end is read from the state.
    polled = OctoPrintHost(KEY, websocket=False)
    hosts.append(polled)
    journey.call("save_printer", {"printer": dict(sent, id=printer["id"], port=polled.port)})
    process, log = journey.monitor()
    journey.wait_for("connected by polling", lambda: journey.link_state()["link"] == "connected")
    polled.start_job("parts/haken.gcode", {"tool0": {"length": 100.0}})
    journey.wait_for("the polled job", lambda: (journey.link_state()["job"] or {}).get("name") == "haken.gcode")
    polled.finish()
    hooks = journey.wait_for("the polled print", lambda: [p for p in journey.call("get_prints")
                                                          if p["name"] == "haken.gcode"] or None)
    assert hooks[0]["status"] == "done" and hooks[0]["usages"] == [
        {"spool_id": pla["id"], "grams": grams(100, 1.24)}], hooks

    # Answers the documents do not describe: a state of the printer, never a crash.
    polled.job_body = b"<html>Bad Gateway</html>"
    journey.wait_for("not JSON", lambda: (journey.link_state()["message"] or "").startswith(
        "Unerwartete Antwort von OctoPrint auf `GET /api/job`: kein JSON"))
    polled.job_body = b'{"state": "Printing", "padding": "' + b"x" * (3 << 20) + b'"}'
    journey.wait_for("too large", lambda: journey.link_state()["message"] ==
                     "Unerwartete Antwort von OctoPrint auf `GET /api/job`: zu groß", seconds=30)
    assert process.poll() is None, "the monitor still runs"
    polled.job_body = None
    # A redirect elsewhere is not followed: the key goes nowhere but to the printer.
    elsewhere = OctoPrintHost(KEY)
    hosts.append(elsewhere)
    polled.job_redirect = f"http://127.0.0.1:{elsewhere.port}/api/job"
    journey.wait_for("the redirect refused", lambda: journey.link_state()["message"] ==
                     "Unerwartete Antwort von OctoPrint auf `GET /api/job`: HTTP 302", seconds=30)
    assert elsewhere.requests == [], elsewhere.requests
    polled.job_redirect = None
    journey.wait_for("well again", lambda: journey.link_state() == {**journey.link_state(), "link": "connected",
                                                                      "message": None}, seconds=30)
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0

    lines = "".join(open(os.path.join(journey.root, f"monitor{n}.log")).read() for n in range(len(journey.monitors)))
    assert "Zugang abgelehnt" in lines and "aufgezeichnet" in lines, lines
    assert KEY not in lines and WRONG not in lines, "a key in the monitor's lines"


if __name__ == "__main__":
    main()
