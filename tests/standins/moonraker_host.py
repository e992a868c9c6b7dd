"""A Klipper printer's Moonraker for tests, on loopback: JSON-RPC 2.0 over the
websocket /websocket as Moonraker's external API documents it
(printer.objects.subscribe with print_stats and virtual_sdcard,
notify_status_update, server.files.metadata, server.history.list and
server.history.get_job), the API key checked on the websocket's request.

Runs as a process (python3-websockets from Debian, so /usr/bin/python3):
    /usr/bin/python3 moonraker_host.py [--api-key KEY]
prints {"port": N} once it listens on 127.0.0.1, then takes one command a line
on standard input (a JSON object) and answers each with one JSON line:
    {"file": NAME, "metadata": {...}}   the metadata of a file on the printer
    {"start": NAME}                     a job of that file starts printing
    {"progress": P, "filament_used": MM} the running job moves on
    {"end": "complete"|"cancelled"|"error", "filament_used": MM}
    {"history": {...}}                  a job that ended while nobody watched
    {"drop": true} / {"return": true}   the host goes away (every connection
                                        closed, the port shut) and comes back
    {"send": TEXT}                      a raw text frame to every client
    {"send_bytes": N}                   a text frame of N bytes to every client
    {"klippy_restart": true}            Klippy starts again: a running job breaks
                                        off, the subscriptions are gone until
                                        a client subscribes anew after
                                        notify_klippy_ready
    {"requests": true}                  the requests received so far
It ends at the end of its input, on SIGTERM, or after ten minutes at most."""

import asyncio
import http
import itertools
import json
import signal
import sys
import threading
import time

import websockets

LIFETIME_S = 600
HISTORY_STATUS = {"complete": "completed", "cancelled": "cancelled", "error": "error"}


class Host:
    def __init__(self, api_key):
        self.api_key = api_key
        self.clients = set()
        self.subscribed = set()
        self.server = None
        self.port = 0
        self.files = {}
        self.history = []
        self.job_ids = itertools.count(1)
        self.requests = []
        self.print_stats = {"state": "standby", "filename": "", "filament_used": 0.0, "print_duration": 0.0,
                            "total_duration": 0.0}
        self.virtual_sdcard = {"progress": 0.0}
        self.started_at = 0.0

    # The websocket's request: Moonraker takes the API key in its X-Api-Key header.
    def check_request(self, path, headers):
        if path.split("?")[0] != "/websocket":
            return http.HTTPStatus.NOT_FOUND, [], b"Not Found\n"
        if self.api_key is not None and headers.get("X-Api-Key") != self.api_key:
            return http.HTTPStatus.UNAUTHORIZED, [], b"Unauthorized\n"
        return None

    async def listen(self, port=0):
        self.server = await websockets.serve(self.session, "127.0.0.1", port, process_request=self.check_request,
                                             max_size=1 << 20, ping_interval=None)
        self.port = self.server.sockets[0].getsockname()[1]

    async def drop(self):
        self.server.close()
        for client in list(self.clients):
            await client.close()
        await self.server.wait_closed()
        self.server = None

    async def session(self, client, _path=None):
        self.clients.add(client)
        try:
            async for text in client:
                await client.send(json.dumps(self.answer(client, json.loads(text))))
        except websockets.ConnectionClosed:
            pass
        finally:
            self.clients.discard(client)
            self.subscribed.discard(client)

    def answer(self, client, request):
        method, params = request.get("method"), request.get("params") or {}
        self.requests.append({"method": method, "params": params})
        reply = {"jsonrpc": "2.0", "id": request.get("id")}
        try:
            reply["result"] = self.result(method, params)
            if method == "printer.objects.subscribe":
                self.subscribed.add(client)
        except LookupError as missing:
            reply["error"] = {"code": 404, "message": str(missing)}
        return reply

    def result(self, method, params):
        if method == "server.info":
            return {"klippy_connected": True, "klippy_state": "ready", "moonraker_version": "v0.9.3"}
        if method == "server.connection.identify":
            return {"connection_id": 1}
        if method in ("printer.objects.subscribe", "printer.objects.query"):
            return {"eventtime": time.monotonic(), "status": self.status()}
        if method == "server.files.metadata":
            name = params.get("filename")
            if name not in self.files:
                raise LookupError(f"Metadata not available for <{name}>")
            return dict(self.files[name], filename=name)
        if method == "server.history.list":
            return self.history_list(params)
        if method == "server.history.get_job":
            for job in self.history:
                if job["job_id"] == params.get("uid"):
                    return {"job": job}
            raise LookupError(f"Invalid job uid: {params.get('uid')}")
        raise LookupError(f"Method not found: {method}")

    def history_list(self, params):
        # `since` and `before` filter on a job's start, as Moonraker's database does.
        jobs = [job for job in self.history if job["start_time"] > params.get("since", float("-inf"))
                and job["start_time"] < params.get("before", float("inf"))]
        jobs.sort(key=lambda job: job["start_time"], reverse=params.get("order", "desc") == "desc")
        start, limit = int(params.get("start", 0)), int(params.get("limit", 50))
        jobs = jobs[start:start + limit]
        return {"count": len(jobs), "jobs": jobs}

    def status(self):
        return {"print_stats": dict(self.print_stats), "virtual_sdcard": dict(self.virtual_sdcard)}

    async def notify(self, changed):
        text = json.dumps({"jsonrpc": "2.0", "method": "notify_status_update", "params": [changed, time.monotonic()]})
        await self.send_all(text, self.subscribed)

    async def send_all(self, text, clients=None):
        for client in list(self.clients if clients is None else clients):
            try:
                await client.send(text)
            except websockets.ConnectionClosed:
                pass

    def running_job(self):
        return next((job for job in reversed(self.history) if job["status"] == "in_progress"), None)

    async def command(self, command):
        if "file" in command:
            self.files[command["file"]] = command.get("metadata", {})
        elif "start" in command:
            name = command["start"]
            self.started_at = time.time()
            job = {"job_id": f"{next(self.job_ids):06X}", "user": None, "filename": name, "exists": True,
                   "status": "in_progress", "start_time": self.started_at, "end_time": None, "filament_used": 0.0,
                   "print_duration": 0.0, "total_duration": 0.0, "metadata": self.files.get(name, {}),
                   "auxiliary_data": []}
            self.history.append(job)
            self.print_stats.update(state="printing", filename=name, filament_used=0.0, print_duration=0.0,
                                    total_duration=0.0)
            self.virtual_sdcard["progress"] = 0.0
            await self.notify(self.status())
            return {"job_id": job["job_id"]}
        elif "progress" in command:
            elapsed = time.time() - self.started_at
            self.print_stats.update(filament_used=command.get("filament_used", self.print_stats["filament_used"]),
                                    print_duration=elapsed, total_duration=elapsed)
            self.virtual_sdcard["progress"] = command["progress"]
            await self.notify(self.status())
        elif "end" in command:
            state = command["end"]
            used = command.get("filament_used", self.print_stats["filament_used"])
            self.print_stats.update(state=state, filament_used=used)
            job = self.running_job()
            if job is not None:
                job.update(status=HISTORY_STATUS[state], end_time=time.time(), filament_used=used,
                           print_duration=self.print_stats["print_duration"],
                           total_duration=self.print_stats["total_duration"])
            await self.notify({"print_stats": {"state": state, "filament_used": used}})
        elif "history" in command:
            job = dict({"job_id": f"{next(self.job_ids):06X}", "user": None, "exists": True, "metadata": {},
                        "print_duration": 60.0, "total_duration": 60.0, "auxiliary_data": []}, **command["history"])
            self.history.append(job)
            return {"job_id": job["job_id"]}
        elif "drop" in command:
            await self.drop()
        elif "return" in command:
            await self.listen(self.port)
        elif "send" in command:
            await self.send_all(command["send"])
        elif "send_bytes" in command:
            await self.send_all("[" + " " * (command["send_bytes"] - 2) + "]")
        elif "klippy_restart" in command:
            await self.send_all(json.dumps({"jsonrpc": "2.0", "method": "notify_klippy_disconnected"}))
            self.subscribed.clear()
            job = self.running_job()
            if job is not None:
                job.update(status="klippy_disconnect", end_time=time.time(),
                           filament_used=self.print_stats["filament_used"])
            self.print_stats.update(state="standby", filename="", filament_used=0.0, print_duration=0.0,
                                    total_duration=0.0)
            self.virtual_sdcard["progress"] = 0.0
            await self.send_all(json.dumps({"jsonrpc": "2.0", "method": "notify_klippy_ready"}))
        elif "requests" in command:
            return {"requests": self.requests}
        else:
            raise ValueError(f"unknown command {sorted(command)}")
        return {}


def read_commands(loop, queue):
    for line in sys.stdin:
        if line.strip():
            loop.call_soon_threadsafe(queue.put_nowait, line)
    loop.call_soon_threadsafe(queue.put_nowait, None)


async def main(api_key):
    host = Host(api_key)
    await host.listen()
    print(json.dumps({"port": host.port}), flush=True)
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()
    loop.add_signal_handler(signal.SIGTERM, lambda: queue.put_nowait(None))
    threading.Thread(target=read_commands, args=(loop, queue), daemon=True).start()
    deadline = loop.time() + LIFETIME_S
    while True:
        try:
            line = await asyncio.wait_for(queue.get(), timeout=max(deadline - loop.time(), 0))
        except asyncio.TimeoutError:
            break
        if line is None:
            break
        try:
            answer = await host.command(json.loads(line))
            print(json.dumps(dict({"ok": True}, **answer)), flush=True)
        except Exception as error:  # noqa: BLE001 - the test reads the fault
            print(json.dumps({"ok": False, "error": str(error)}), flush=True)
    if host.server is not None:
        await host.drop()


if __name__ == "__main__":
    key = sys.argv[sys.argv.index("--api-key") + 1] if "--api-key" in sys.argv else None
    asyncio.run(main(key))
