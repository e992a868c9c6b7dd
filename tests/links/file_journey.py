"""`trolvin monitor` fetches an ended job's sliced 3MF from a stand-in Bambu
printer over implicit FTPS and counts the plate printed; a refused login and
a certificate other than the pinned one each leave the file unfetched (the
access code never crosses that connection), and the job is recorded from the
tray's drop instead.
    python3 tests/links/file_journey.py BUILD_DIR"""

import os
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "standins"))
sys.path.insert(0, os.path.dirname(__file__))
from bambu_broker import BambuBroker, free_port, make_certificates  # noqa: E402
from bambu_ftps import BambuFtps  # noqa: E402
from monitor_journey import CODE, SERIAL, Journey, load_tagged_spool, tray  # noqa: E402

# Two plates: the printer prints the second, whose 12.5 g alone count.
SLICE_INFO = """<?xml version="1.0" encoding="UTF-8"?>
<config>
  <plate>
    <metadata key="index" value="1"/>
    <filament id="1" type="PLA" color="#000000" used_m="10.0" used_g="30.0"/>
  </plate>
  <plate>
    <metadata key="index" value="2"/>
    <filament id="1" type="PLA" color="#000000" used_m="4.2" used_g="12.5"/>
  </plate>
</config>
"""


def write_sliced_file(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("3D/3dmodel.model", '<?xml version="1.0"?><model unit="millimeter"><resources/><build/></model>')
        archive.writestr("Metadata/slice_info.config", SLICE_INFO)


def play_job(broker, task, start, remain_before, remain_after):
    broker.publish({"print": {"command": "project_file", "param": "Metadata/plate_2.gcode", "subtask_name": "Halter",
                              "url": "ftp:///cache/Halter.gcode.3mf", "ams_mapping": [1], "result": "success"}})
    broker.publish({"print": {"gcode_state": "RUNNING", "subtask_name": "Halter", "gcode_file": "",
                              "task_id": task, "gcode_start_time": str(start), "mc_percent": 10, "layer_num": 4,
                              "total_layer_num": 40, **tray(remain_before)}})
    broker.publish({"print": {"gcode_state": "FINISH", "mc_percent": 100, "layer_num": 40, **tray(remain_after)}})


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="trolvin-files-") as root:
        storage = os.path.join(root, "storage")
        os.makedirs(os.path.join(storage, "cache"))
        write_sliced_file(os.path.join(storage, "cache", "Halter.gcode.3mf"))
        broker = BambuBroker(root, SERIAL, CODE)
        journey = Journey(build, root)
        servers = []
        try:
            run(journey, broker, servers, root, storage)
        finally:
            journey.end()
            for server in servers:
                server.stop()
            broker.stop()
    print("file journey: ok")


def run(journey, broker, servers, root, storage):
    file_port = free_port()
    ftps = BambuFtps(root, storage, broker.cert, broker.key, CODE, file_port)
    servers.append(ftps)
    printer = journey.call("save_printer", {"printer": {
        "name": "X1C", "kind": "bambu", "host": "127.0.0.1", "port": broker.port, "file_port": file_port,
        "serial": SERIAL, "secret": CODE}})
    spool = load_tagged_spool(journey, broker, printer["id"])
    process, log = journey.monitor()
    journey.wait_for("connected", lambda: journey.link_state()["link"] == "connected")

    # The file found in cache/ by the job's name; plate 2 alone counts, not the tray's 50 g drop.
    play_job(broker, "1", 1767225600, 80, 75)
    prints = journey.wait_for("the first print", lambda: journey.call("get_prints") or None)
    assert prints[0]["usages"] == [{"spool_id": spool["id"], "grams": 12.5}], prints

    # Each failure is a line, and the print is recorded from the tray's drop (1 % of 1000 g).
    refusing = BambuFtps(root, storage, broker.cert, broker.key, "27182818", free_port())
    os.makedirs(os.path.join(root, "other"))
    _, other_cert, other_key = make_certificates(os.path.join(root, "other"), SERIAL)
    foreign = BambuFtps(root, storage, other_cert, other_key, CODE, free_port())
    servers += [refusing, foreign]
    cases = [(refusing, "Datei nicht geholt: Zugangscode abgelehnt"),
             (foreign, "Datei nicht geholt: das Zertifikat des Druckers hat sich geändert")]
    for number, (server, reason) in enumerate(cases, start=2):
        log.seek(0)
        connections = log.read().count("„X1C“: connected")
        journey.call("save_printer", {"printer": {
            "id": printer["id"], "name": "X1C", "kind": "bambu", "host": "127.0.0.1", "port": broker.port,
            "file_port": server.port, "serial": SERIAL}})
        # The link starts anew with the new file port.
        journey.wait_for("connected again", lambda: log.seek(0) or log.read().count("„X1C“: connected") > connections)
        remain = 76 - number
        play_job(broker, str(number), 1767225600 + 3600 * number, remain + 1, remain)
        prints = journey.wait_for(f"print {number}", lambda: [p for p in journey.call("get_prints")
                                                               if p["status"] == "done"][number - 1:] or None)
        newest = max(journey.call("get_prints"), key=lambda p: p["id"])
        assert newest["usages"] == [{"spool_id": spool["id"], "grams": 10.0}], newest
        log.seek(0)
        lines = log.read()
        assert reason in lines, (reason, lines)
    log.seek(0)
    assert CODE not in log.read(), "the access code in the monitor's lines"
    # The foreign certificate ended the handshake before any login was sent.
    with open(os.path.join(root, f"ftps{foreign.port}.log")) as foreign_log:
        assert "USER" not in foreign_log.read()
    with open(os.path.join(root, f"ftps{refusing.port}.log")) as refusing_log:
        assert "failed login" in refusing_log.read()
    process.terminate()
    assert process.wait(timeout=10) == 0


if __name__ == "__main__":
    main()
