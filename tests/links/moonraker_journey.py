"""`trolvin monitor` against a stand-in Moonraker on loopback: a wrong API key
is "Zugang abgelehnt" until the key is changed; on connecting it catches up
on the jobs the host's history holds; a job that completes, one stopped
part-way and one without metadata each become one print; a host that drops
mid-job and comes back, a monitor killed mid-job and a restart still give one
print per job; answers the documents do not describe are a state, not a crash.
    python3 tests/links/moonraker_journey.py BUILD_DIR"""

import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
sys.path.insert(0, os.path.dirname(__file__))
from bambu_broker import free_port  # noqa: E402
from monitor_journey import Journey, proxy_modules  # noqa: E402
from moonraker_process import MoonrakerHost  # noqa: E402

KEY = "4f1c9e2a7b3d4c5e8f9a0b1c2d3e4f5a"
WRONG = "0badc0de0badc0de0badc0de0badc0de"
# PLA at 1.75 mm: a metre is 2.40528 cm³ × 1.24 g/cm³.
PLA_GRAMS_PER_M = 2.40528 * 1.24


def prints_named(journey):
    named = {}
    for recorded in journey.call("get_prints"):
        named.setdefault(recorded["name"], []).append(recorded)
    return named


def wait_for_print(journey, name):
    return journey.wait_for(f"the print {name}", lambda: prints_named(journey).get(name), seconds=10)


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="trolvin-moonraker-") as root:
        host = MoonrakerHost(api_key=KEY)
        journey = Journey(build, root)
        try:
            run(journey, host)
        except BaseException:
            # The monitor's lines say what the link saw; the test asserts they hold no key.
            for _, written in journey.monitors:
                written.seek(0)
                sys.stderr.write(written.read().replace(KEY, "<key>").replace(WRONG, "<wrong key>"))
            raise
        finally:
            journey.end()
            host.stop()
    print("moonraker journey: ok")


def run(journey, host):
    printer = journey.call("save_printer", {"printer": {"name": "Voron", "kind": "moonraker", "host": "127.0.0.1",
                                                        "port": host.port, "secret": WRONG}})
    spool = journey.call("save_spool", {"spool": {
        "manufacturer": "Prusament", "name_en": "", "type": "PLA", "color": "#FF8000", "color_name_en": "Orange",
        "color_name_de": "Orange", "diameter": 1.75, "weight_total": 1000, "weight_empty": 200,
        "weight_remaining": 1000, "location": "", "in_stock_spools": 1, "in_stock_refills": 0}})
    journey.call("set_slot_spool", {"printer_id": printer["id"], "slot": 0, "spool_id": spool["id"]})
    sent = {"name": "Voron", "kind": "moonraker", "host": "127.0.0.1", "port": host.port}

    # "Verbindung testen": the key given, the stored (wrong) one, nothing listening.
    tests = [
        (dict(sent, secret=KEY), {"link": "connected", "message": None, "slots": []}),
        (dict(sent, id=printer["id"]), {"link": "error", "message": "Zugang abgelehnt", "slots": []}),
        (dict(sent, port=free_port(), secret=KEY), {"link": "error", "message": "Drucker nicht erreichbar", "slots": []}),
    ]
    for tested, expected in tests:
        found = journey.call("test_printer", {"printer": tested})
        assert found == expected, (tested.get("port"), found)
    assert journey.link_state()["link"] == "off", "a test stores no state"

    # Jobs that ended while nothing was connected, after the printer was added.
    now = time.time()
    host.command(history={"filename": "Haken.gcode", "status": "completed", "start_time": now + 0.2,
                          "end_time": now + 600.2, "filament_used": 4000.0,
                          "metadata": {"filament_total": 4000.0, "filament_weight_total": 12.5}})
    host.command(history={"filename": "Deckel.gcode", "status": "cancelled", "start_time": now + 0.5,
                          "end_time": now + 200.5, "filament_used": 250.0,
                          "metadata": {"filament_total": 1000.0, "filament_weight_total": 20.0}})

    process, log = journey.monitor()
    journey.wait_for("Zugang abgelehnt", lambda: journey.link_state()["message"] == "Zugang abgelehnt")
    assert prints_named(journey) == {}, "nothing is read with a refused key"
    # The key changed while the link runs: read again after the refusal.
    journey.call("save_printer", {"printer": dict(sent, id=printer["id"], secret=KEY)})
    journey.wait_for("connected with the new key", lambda: journey.link_state()["link"] == "connected")
    assert proxy_modules(process) == [], "the websocket asked the desktop's proxy"

    # The catch-up: each ended job one print, the stopped one by its share (250 of 1000 mm).
    haken, deckel = wait_for_print(journey, "Haken"), wait_for_print(journey, "Deckel")
    assert [(p["status"], p["grams"], p["printer_id"]) for p in haken] == [("done", 12.5, printer["id"])], haken
    assert [(p["status"], p["grams"]) for p in deckel] == [("cancelled", 5.0)], deckel
    assert deckel[0]["duration_s"] == 200, deckel

    # A job followed live: its progress in the state, its end one print with the file's grams.
    host.command(file="Halter.gcode", metadata={"filament_total": 3000.0, "filament_weights": [8.0],
                                                "filament_type": "PLA"})
    host.command(start="Halter.gcode")
    host.command(progress=0.5, filament_used=1500.0)
    journey.wait_for("the live job", lambda: (journey.link_state()["job"] or {}).get("progress") == 50)
    job = journey.link_state()["job"]
    assert job["name"] == "Halter" and job["status"] == "running", job
    host.command(end="complete", filament_used=3000.0)
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Halter")] == [("done", 8.0)]
    journey.wait_for("no job running", lambda: journey.link_state()["job"] is None)

    # Stopped part-way: the file's grams × the share of its length used.
    host.command(file="Rahmen.gcode", metadata={"filament_total": 2000.0, "filament_weight_total": 40.0})
    host.command(start="Rahmen.gcode")
    host.command(progress=0.3, filament_used=500.0)
    host.command(end="cancelled", filament_used=500.0)
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Rahmen")] == [("cancelled", 10.0)]

    # No metadata: the length used with the loaded spool's diameter and its family's density.
    host.command(start="Clip.gcode")
    host.command(end="error", filament_used=1000.0)
    clip = wait_for_print(journey, "Clip")
    assert len(clip) == 1 and clip[0]["status"] == "failed", clip
    assert abs(clip[0]["grams"] - PLA_GRAMS_PER_M) < 0.01, clip
    assert clip[0]["usages"] == [{"spool_id": spool["id"], "grams": clip[0]["grams"]}], clip

    # The host drops mid-job and the job ends meanwhile: resolved by its id on the return, once.
    host.command(file="Stern.gcode", metadata={"filament_total": 600.0, "filament_weight_total": 6.0})
    stern_id = host.command(start="Stern.gcode")["job_id"]
    host.command(progress=0.4, filament_used=240.0)
    journey.wait_for("the job followed", lambda: journey.link_state()["job"] is not None)
    host.command(drop=True)
    journey.wait_for("not reachable", lambda: journey.link_state()["message"] == "Drucker nicht erreichbar")
    host.command(end="complete", filament_used=600.0)
    host.command(**{"return": True})
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Stern")] == [("done", 6.0)]
    assert {"uid": stern_id} in host.requests("server.history.get_job"), "the job followed is asked for by its id"
    journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected")

    # A job the host drops and comes back in the middle of is followed on.
    host.command(file="Ring.gcode", metadata={"filament_total": 100.0, "filament_weight_total": 3.0})
    host.command(start="Ring.gcode")
    journey.wait_for("the job followed", lambda: (journey.link_state()["job"] or {}).get("name") == "Ring")
    host.command(drop=True)
    journey.wait_for("not reachable", lambda: journey.link_state()["message"] == "Drucker nicht erreichbar")
    host.command(**{"return": True})
    journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected")
    host.command(progress=0.9, filament_used=90.0)
    journey.wait_for("the job followed on", lambda: (journey.link_state()["job"] or {}).get("progress") == 90)
    host.command(end="complete", filament_used=100.0)
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Ring")] == [("done", 3.0)]

    # Klippy started again mid-job: the job it broke off is one failed print by its share, and
    # the link subscribes anew, so the next job is followed.
    host.command(file="Zahnrad.gcode", metadata={"filament_total": 1000.0, "filament_weight_total": 10.0})
    host.command(start="Zahnrad.gcode")
    host.command(progress=0.2, filament_used=200.0)
    journey.wait_for("the job followed", lambda: (journey.link_state()["job"] or {}).get("name") == "Zahnrad")
    host.command(klippy_restart=True)
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Zahnrad")] == [("failed", 2.0)]
    host.command(file="Mutter.gcode", metadata={"filament_total": 100.0, "filament_weight_total": 1.5})
    host.command(start="Mutter.gcode")
    journey.wait_for("the next job followed", lambda: (journey.link_state()["job"] or {}).get("name") == "Mutter")
    host.command(end="complete", filament_used=100.0)
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Mutter")] == [("done", 1.5)]

    # A job the host left "in_progress" in its history is no job that runs now, even under the same file.
    host.command(history={"filename": "Stift.gcode", "status": "in_progress", "start_time": time.time(),
                          "end_time": None, "filament_used": 0.0})
    host.command(drop=True)
    journey.wait_for("not reachable", lambda: journey.link_state()["message"] == "Drucker nicht erreichbar")
    host.command(**{"return": True})
    journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected")
    host.command(file="Stift.gcode", metadata={"filament_total": 100.0, "filament_weight_total": 0.5})
    host.command(start="Stift.gcode")
    journey.wait_for("the job followed", lambda: (journey.link_state()["job"] or {}).get("name") == "Stift")
    host.command(end="complete", filament_used=100.0)
    stift = wait_for_print(journey, "Stift")
    assert [(p["status"], p["grams"]) for p in stift] == [("done", 0.5)], stift

    # Answers the documents do not describe: a state, a new connection, no crash.
    faults = [
        ({"send": '{"jsonrpc": "2.0", "method": "notify_status_update", "params": [{"print_stats": {"state": "melting"}}]}'},
         "Unerwartete Antwort von Moonraker auf `notify_status_update`: ungültiger Wert bei `print_stats.state`"),
        ({"send": "not json"}, "Unerwartete Antwort von Moonraker auf `websocket`: kein JSON"),
        ({"send_bytes": 2 << 20}, "Unerwartete Antwort von Moonraker auf `websocket`: zu groß"),
    ]
    for fault, said in faults:
        host.command(**fault)
        journey.wait_for(said, lambda: (journey.link_state()["message"] or "").startswith(said))
        journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected")
        assert process.poll() is None, "the monitor lives on"

    # A monitor killed mid-job, the job ends before the next one starts: one print.
    host.command(file="Kette.gcode", metadata={"filament_total": 500.0, "filament_weight_total": 5.0})
    host.command(start="Kette.gcode")
    journey.wait_for("the job followed", lambda: (journey.link_state()["job"] or {}).get("name") == "Kette")
    process.kill()
    process.wait()
    host.command(end="complete", filament_used=500.0)
    counted = {name: len(found) for name, found in prints_named(journey).items()}
    since_before = len(host.requests("server.history.list"))
    process, log = journey.monitor()
    assert [(p["status"], p["grams"]) for p in wait_for_print(journey, "Kette")] == [("done", 5.0)]
    journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected")

    # A restart reads the history from the last recorded job's start on, and records nothing twice.
    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0, "SIGTERM ends the monitor cleanly"
    process, log = journey.monitor()
    journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected")
    journey.wait_for("the history read", lambda: len(host.requests("server.history.list")) > since_before + 1)
    time.sleep(1)
    counted["Kette"] = 1
    assert {name: len(found) for name, found in prints_named(journey).items()} == counted
    catch_ups = [params for params in host.requests("server.history.list") if "since" in params]
    assert catch_ups[0]["since"] < now and catch_ups[-1]["since"] > now, catch_ups
    remaining = journey.call("get_spools")[0]["weight_remaining"]
    assert abs(remaining - (1000 - 12.5 - 5 - 8 - 10 - PLA_GRAMS_PER_M - 6 - 3 - 2 - 1.5 - 0.5 - 5)) < 0.05, remaining

    process.send_signal(signal.SIGTERM)
    assert process.wait(timeout=10) == 0
    for _, written in journey.monitors:
        written.seek(0)
        lines = written.read()
        assert KEY not in lines and WRONG not in lines, "a key in the monitor's lines"


if __name__ == "__main__":
    main()
