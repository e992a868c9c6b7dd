"""`trolvin monitor` against a stand-in OctoPrint that falls silent, as a host
switched off does: its websocket stays open and says nothing, its questions
go unanswered. The link asks after a silence, finds no answer, says "Drucker
nicht erreichbar", and connects again once the host answers.
    python3 tests/links/octoprint_silence_journey.py BUILD_DIR"""

import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
sys.path.insert(0, os.path.dirname(__file__))
from monitor_journey import Journey  # noqa: E402
from octoprint_host import OctoPrintHost  # noqa: E402

KEY = "A1B2C3D4E5F60718293A4B5C6D7E8F90"


def main():
    with tempfile.TemporaryDirectory(prefix="trolvin-octoprint-silence-") as root:
        host = OctoPrintHost(KEY)
        journey = Journey(sys.argv[1], root)
        try:
            journey.call("save_printer", {"printer": {"name": "Mk3", "kind": "octoprint", "host": "127.0.0.1",
                                                      "port": host.port, "secret": KEY}})
            process, _ = journey.monitor()
            journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected")
            host.start_job("parts/halter.gcode", {"tool0": {"length": 1000.0}})
            journey.wait_for("the job", lambda: (journey.link_state()["job"] or {}).get("name") == "halter.gcode")
            host.stalled = True
            # 30 s of silence, then a question that times out after 10 s.
            journey.wait_for("the silence noticed", lambda: journey.link_state()["message"] ==
                             "Drucker nicht erreichbar", seconds=60)
            host.stalled = False
            journey.wait_for("connected again", lambda: journey.link_state()["link"] == "connected", seconds=40)
            assert (journey.link_state()["job"] or {}).get("name") == "halter.gcode", journey.link_state()
            process.send_signal(signal.SIGTERM)
            assert process.wait(timeout=10) == 0
        finally:
            journey.end()
            host.stop()
    print("octoprint silence journey: ok")


if __name__ == "__main__":
    main()
