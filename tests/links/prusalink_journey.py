"""`trolvin monitor` against a stand-in PrusaLink host on loopback: "Verbindung
testen" says what it found; a wrong password is "Zugang abgelehnt" until it is
changed; a host that asks for Basic, or redirects, gets no password at all; an answer the
description does not know is said and left once the host answers right; a job that
finishes, one stopped part-way (its grams × progress), one whose host drops
in the middle and comes back, with a monitor killed and started again, and one
that ends while its host is away, each become exactly one print.
    python3 tests/links/prusalink_journey.py BUILD_DIR"""

import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
from monitor_journey import Journey, proxy_modules  # noqa: E402
from prusalink_host import PrusaLinkHost, free_port, sample_job  # noqa: E402

PASSWORD = "kd83Hq2xLp"
WRONG = "falsch-123"


def spool(journey, material, color):
    return journey.call("save_spool", {"spool": {
        "manufacturer": "Prusament", "name_en": "", "type": material, "color": color, "color_name_en": "",
        "color_name_de": "", "diameter": 1.75, "weight_total": 1000, "weight_empty": 250,
        "weight_remaining": 1000, "location": "", "in_stock_spools": 1, "in_stock_refills": 0}})


class Run:
    def __init__(self, journey, host):
        self.journey = journey
        self.host = host
        self.sent = {"name": "MK4", "kind": "prusalink", "host": "127.0.0.1", "port": host.port}
        self.printer = journey.call("save_printer", {"printer": dict(self.sent, secret=PASSWORD)})
        self.lines = []

    def save(self, **changes):
        self.journey.call("save_printer", {"printer": dict(self.sent, id=self.printer["id"], **changes)})

    def state(self):
        return self.journey.link_state()

    def wait_state(self, what, check, seconds=20):
        return self.journey.wait_for(what, lambda: check(self.state()), seconds)

    def monitor(self):
        self.process, self.log = self.journey.monitor()
        return self.process

    def end_monitor(self, kill=False):
        if kill:
            self.process.kill()
            self.process.wait()
        else:
            self.process.send_signal(signal.SIGTERM)
            assert self.process.wait(timeout=10) == 0, "SIGTERM ends the monitor cleanly"
        self.log.seek(0)
        self.lines.append(self.log.read())

    def prints(self):
        return self.journey.call("get_prints")

    def wait_prints(self, count, seconds=15):
        return self.journey.wait_for(f"{count} prints", lambda: (lambda p: p if len(p) >= count else None)(self.prints()),
                                     seconds)


def probe(run):
    """"Verbindung testen": one request, what it found, nothing stored."""
    cases = [
        ({"secret": PASSWORD}, {"link": "connected", "message": None, "slots": []}),
        ({"secret": WRONG}, {"link": "error", "message": "Zugang abgelehnt", "slots": []}),
        ({"secret": PASSWORD, "port": free_port()}, {"link": "error", "message": "Drucker nicht erreichbar",
                                                     "slots": []}),
    ]
    for changes, expected in cases:
        found = run.journey.call("test_printer", {"printer": dict(run.sent, **changes)})
        assert found == expected, (changes.get("port"), found)
    # An answer past the cap is refused, not read whole: by its announced length, or as it streams.
    for huge in (True, "chunked"):
        run.host.huge = huge
        found = run.journey.call("test_printer", {"printer": dict(run.sent, secret=PASSWORD)})
        run.host.huge = False
        assert found["link"] == "error" and found["message"] == \
            "Unerwartete Antwort von PrusaLink auf `GET /api/v1/status`: zu groß", (huge, found)
    # What the description does not know is said as such, naming the answer.
    status = "Unerwartete Antwort von PrusaLink auf `GET /api/v1/status`: "
    for odd, message in (("state", status + "ungültiger Wert bei `state`, erwartet einen Zustand des Druckers"),
                         ("500", status + "HTTP 500"), ("html", status + "kein JSON")):
        run.host.odd = odd
        found = run.journey.call("test_printer", {"printer": dict(run.sent, secret=PASSWORD)})
        run.host.odd = None
        assert found["link"] == "error" and found["message"].startswith(message), (odd, found)
    # A redirect is not followed: the password's digest would go to whatever it names.
    elsewhere = PrusaLinkHost("maker", PASSWORD)
    try:
        run.host.odd, run.host.redirect_to = "redirect", elsewhere.port
        found = run.journey.call("test_printer", {"printer": dict(run.sent, secret=PASSWORD)})
        run.host.odd = None
        assert found["link"] == "error" and found["message"] == status + "HTTP 302", found
        assert elsewhere.authorizations == [], elsewhere.authorizations
    finally:
        elsewhere.stop()
    # Basic only: refused before the password goes out.
    run.host.scheme = "Basic"
    run.host.authorizations.clear()
    found = run.journey.call("test_printer", {"printer": dict(run.sent, secret=PASSWORD)})
    run.host.scheme = "Digest"
    assert found["link"] == "error" and "nur die Basic-Anmeldung" in found["message"], found
    assert run.host.authorizations == [], run.host.authorizations
    assert run.state()["link"] == "off", "a test stores no state"


def wrong_password(run):
    run.save(secret=WRONG)
    run.monitor()
    run.wait_state("Zugang abgelehnt", lambda s: s["message"] == "Zugang abgelehnt")
    assert run.state()["link"] == "error"
    # Changed while the link runs: read again after the refusal.
    run.save(secret=PASSWORD)
    run.wait_state("connected with the new password", lambda s: s["link"] == "connected")
    assert proxy_modules(run.process) == [], "the link asked the desktop's proxy"
    assert run.host.authorizations and set(run.host.authorizations) == {"Digest"}, run.host.authorizations
    run.end_monitor()


def basic_only(run):
    run.host.scheme = "Basic"
    run.host.authorizations.clear()
    run.monitor()
    run.wait_state("Basic refused", lambda s: "nur die Basic-Anmeldung" in (s["message"] or ""))
    run.end_monitor()
    run.host.scheme = "Digest"
    assert run.host.authorizations == [], run.host.authorizations


def odd_answer(run):
    """An answer the description does not know is a state the link leaves once the host answers right."""
    run.host.odd = "html"
    run.monitor()
    run.wait_state("the odd answer", lambda s: (s["message"] or "").startswith(
        "Unerwartete Antwort von PrusaLink auf `GET /api/v1/status`: kein JSON"))
    run.host.odd = None
    run.wait_state("connected again", lambda s: s["link"] == "connected" and s["message"] is None)
    run.end_monitor()


def job_done(run, black):
    run.host.set("PRINTING", sample_job(41, "Halter_0.2mm_PLA_MK4.bgcode", [12.5], progress=40))
    run.monitor()
    job = run.wait_state("the job", lambda s: s["job"])
    assert job == {"name": "Halter_0.2mm_PLA_MK4", "progress": 40, "remaining_s": 600, "status": "running"}, job
    run.host.set("PRINTING", progress=80)
    run.wait_state("the job's progress", lambda s: s["job"] and s["job"]["progress"] == 80)
    run.host.set("FINISHED", progress=100)
    recorded = run.wait_prints(1)[0]
    assert run.state()["job"] is None, run.state()
    assert recorded["name"] == "Halter_0.2mm_PLA_MK4" and recorded["status"] == "done", recorded
    assert recorded["printer_id"] == run.printer["id"], recorded
    assert recorded["usages"] == [{"spool_id": black["id"], "grams": 12.5}], recorded
    run.end_monitor()


def job_stopped(run, black, white):
    run.host.set("PRINTING", sample_job(42, "Deckel.gcode", [10.0, 6.0], progress=10))
    run.monitor()
    run.wait_state("the second job", lambda s: s["job"] and s["job"]["name"] == "Deckel")
    run.host.set("STOPPED", progress=25)
    prints = run.wait_prints(2)
    stopped = [p for p in prints if p["name"] == "Deckel"]
    assert len(stopped) == 1 and stopped[0]["status"] == "cancelled", prints
    assert sorted(stopped[0]["usages"], key=lambda u: u["spool_id"]) == sorted(
        [{"spool_id": black["id"], "grams": 2.5}, {"spool_id": white["id"], "grams": 1.5}],
        key=lambda u: u["spool_id"]), stopped
    run.end_monitor()


def host_drops(run, black):
    run.host.set("PRINTING", sample_job(43, "Clip.bgcode", [8.0], progress=20, time_printing=300))
    run.monitor()
    run.wait_state("the third job", lambda s: s["job"] and s["job"]["name"] == "Clip")
    run.host.stop()
    run.wait_state("Drucker nicht erreichbar", lambda s: s["message"] == "Drucker nicht erreichbar")
    run.host.set("PAUSED", progress=50, time_printing=320)
    run.host.start()
    run.wait_state("the job followed on", lambda s: s["link"] == "connected" and s["job"]
                   and s["job"] == {"name": "Clip", "progress": 50, "remaining_s": 600, "status": "paused"})
    # A monitor killed in the middle of the job, and a new one, still make it one job.
    run.end_monitor(kill=True)
    run.host.set("PRINTING", progress=70, time_printing=345)
    run.monitor()
    run.wait_state("followed by the new monitor", lambda s: s["job"] and s["job"]["progress"] == 70)
    run.host.set("ERROR", progress=75)
    prints = run.wait_prints(3)
    clip = [p for p in prints if p["name"] == "Clip"]
    assert len(clip) == 1 and clip[0]["status"] == "failed", prints
    assert clip[0]["usages"] == [{"spool_id": black["id"], "grams": 6.0}], clip
    # Seen again by yet another monitor: still the one print.
    run.end_monitor()
    run.monitor()
    run.wait_state("connected after the end", lambda s: s["link"] == "connected")
    time.sleep(1)
    assert len([p for p in run.prints() if p["name"] == "Clip"]) == 1, run.prints()
    run.end_monitor()
    assert run.state()["link"] == "off", run.state()


def ends_while_away(run, black):
    """The job ends while the host is off the network: its end is still there when it returns."""
    run.host.set("PRINTING", sample_job(44, "Ring.gcode", [4.0], progress=90))
    run.monitor()
    run.wait_state("the fourth job", lambda s: s["job"] and s["job"]["name"] == "Ring")
    run.host.stop()
    run.wait_state("Drucker nicht erreichbar", lambda s: s["message"] == "Drucker nicht erreichbar")
    run.host.set("FINISHED", progress=100)
    run.host.start()
    prints = run.wait_prints(4)
    ring = [p for p in prints if p["name"] == "Ring"]
    assert len(ring) == 1 and ring[0]["status"] == "done", prints
    assert ring[0]["usages"] == [{"spool_id": black["id"], "grams": 4.0}], ring
    assert run.state()["link"] == "connected" and run.state()["job"] is None, run.state()
    run.end_monitor()


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="trolvin-prusalink-") as root:
        host = PrusaLinkHost("maker", PASSWORD)
        journey = Journey(build, root)
        try:
            run = Run(journey, host)
            black = spool(journey, "PLA", "#000000")
            white = spool(journey, "PLA", "#FFFFFF")
            for slot, loaded in ((0, black), (1, white)):
                journey.call("set_slot_spool", {"printer_id": run.printer["id"], "slot": slot,
                                                "spool_id": loaded["id"]})
            probe(run)
            wrong_password(run)
            basic_only(run)
            odd_answer(run)
            job_done(run, black)
            job_stopped(run, black, white)
            host_drops(run, black)
            ends_while_away(run, black)
            remaining = journey.call("get_spool", {"id": black["id"]})["weight_remaining"]
            assert remaining == 1000 - 12.5 - 2.5 - 6.0 - 4.0, remaining
            lines = "".join(run.lines)
            assert "Zugang abgelehnt" in lines and "aufgezeichnet" in lines, lines
            assert PASSWORD not in lines and WRONG not in lines, "a password in the monitor's lines"
        finally:
            journey.end()
            host.stop()
            if os.environ.get("TROLVIN_KEEP_JOURNEY"):
                print("".join(run.lines))
    print("prusalink journey: ok")


if __name__ == "__main__":
    main()
