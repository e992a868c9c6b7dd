"""An OctoPrint host for tests, on 127.0.0.1 and a free port, written from
OctoPrint's API documents: the passive login (`POST /api/login` with the API
key in `X-Api-Key` → name and session), `GET /api/job`, and the raw
websocket `/sockjs/websocket` that pushes `connected`, then after
`{"auth": "name:session"}` the state (`history`, then `current` on each
change) and the events of a print's end. A wrong key is answered 403. It
plays a job: started, its progress, done or cancelled; it can drop every
connection and refuse new ones, and come back; it can fall silent
(`stalled`: every question left hanging, the websocket open and quiet); without a websocket
(`websocket=False`) the path answers 404, as a host whose push side is off.

In Python: `OctoPrintHost(key)`, its methods below, `stop()`. It ends itself
after `lifetime` seconds at the latest."""

import asyncio
import json
import socket
import threading
import time

from aiohttp import WSMsgType, web

USER = "maker"
SESSION = "5e55i0n"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class OctoPrintHost:
    def __init__(self, key, websocket=True, lifetime=120):
        self.key, self.websocket = key, websocket
        self.port = free_port()
        self.job = None  # {"path", "filament", "completion", "started"}
        self.state = "Operational"
        self.sockets = set()
        self.logins = 0
        self.requests = []  # (method, path, X-Api-Key sent was right)
        self.job_body = None  # bytes answered for `GET /api/job` in place of the job: a host gone strange
        self.job_redirect = None  # a URL `GET /api/job` redirects to
        self.stalled = False  # switched off without a word: nothing answered, no connection closed
        self.loop = asyncio.new_event_loop()
        self.site = None
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        if not self.ready.wait(10):
            raise RuntimeError("the OctoPrint stand-in did not start")
        self.timer = threading.Timer(lifetime, self.stop)
        self.timer.daemon = True
        self.timer.start()

    # --- what the tests play ---

    def start_job(self, path, filament, completion=0.0):
        """`filament`: {"tool0": {"length": mm, "volume": cm3}, ...} as the file's analysis gives it."""
        self.job = {"path": path, "filament": filament, "completion": completion, "started": time.time()}
        self.state = "Printing"
        self._push_state()

    def progress(self, completion):
        self.job["completion"] = completion
        self._push_state()

    def finish(self):
        self.job["completion"] = 100.0
        self.state = "Operational"
        self._push_event("PrintDone", {"time": self._printed()})
        self._push_state()

    def cancel(self):
        self.state = "Cancelling"
        self._push_state()
        self._push_event("PrintCancelled", {"time": self._printed(), "user": USER})
        self._push_event("PrintFailed", {"time": self._printed(), "reason": "cancelled"})
        self.state = "Operational"
        self._push_state()

    def require_reauth(self):
        """The session is over: the client must log in again."""
        self._call(self._send({"reauthRequired": {"reason": "modified"}}))

    def drop(self):
        """Every connection closed, new ones refused, until `come_back`."""
        self._call(self._drop())

    def come_back(self):
        self._call(self._listen())

    def stop(self):
        if self.loop.is_closed() or not self.loop.is_running():
            return
        try:
            self._call(self._shutdown())
        except RuntimeError:
            pass
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)

    # --- the documented answers ---

    def _printed(self):
        return round(time.time() - self.job["started"], 2) if self.job else None

    def _job_answer(self):
        job = self.job or {}
        name = job.get("path", "").rsplit("/", 1)[-1] or None
        return {
            "job": {"file": {"name": name, "path": job.get("path"), "origin": "local" if job else None,
                             "size": 1468987 if job else None, "date": 1378847754 if job else None},
                    "estimatedPrintTime": 8811 if job else None, "filament": job.get("filament"),
                    "user": USER if job else None},
            "progress": {"completion": job.get("completion"), "filepos": None,
                         "printTime": int(self._printed()) if job and self.state != "Operational" else None,
                         "printTimeLeft": 900 if self.state == "Printing" else None,
                         "printTimeLeftOrigin": "linear" if self.state == "Printing" else None},
            "state": self.state,
        }

    def _push_answer(self):
        answer = self._job_answer()
        flags = {"operational": True, "printing": self.state == "Printing", "paused": False, "pausing": False,
                 "cancelling": self.state == "Cancelling", "sdReady": False, "error": False, "ready": True,
                 "closedOrError": False}
        answer["state"] = {"text": self.state, "flags": flags}
        answer.update({"currentZ": None, "offsets": {}, "temps": [], "logs": [], "messages": [],
                       "resends": {"count": 0, "transmitted": 0, "ratio": 0}})
        return answer

    async def _stall(self):
        while self.stalled:
            await asyncio.sleep(0.1)

    def _authorised(self, request):
        right = request.headers.get("X-Api-Key") == self.key
        self.requests.append((request.method, request.path, right))
        return right

    async def _login(self, request):
        await self._stall()
        if not self._authorised(request):
            return web.Response(status=403, text="Forbidden")
        body = await request.json()
        if body.get("passive") is not True:
            return web.Response(status=400, text="passive expected")
        self.logins += 1
        return web.json_response({"_is_external_client": False, "active": True, "admin": True, "apikey": None,
                                  "groups": ["admins", "users"], "name": USER, "session": SESSION})

    async def _get_job(self, request):
        await self._stall()
        if not self._authorised(request):
            return web.Response(status=403, text="Forbidden")
        if self.job_redirect is not None:
            raise web.HTTPFound(self.job_redirect)
        if self.job_body is not None:
            return web.Response(body=self.job_body, content_type="application/json")
        return web.json_response(self._job_answer())

    async def _socket(self, request):
        if not self.websocket:
            return web.Response(status=404, text="Not Found")
        ws = web.WebSocketResponse()
        await ws.prepare(request)
        await ws.send_str(json.dumps({"connected": {"apikey": None, "version": "1.10.2", "branch": None,
                                                    "display_version": "1.10.2", "plugin_hash": "0",
                                                    "config_hash": "0"}}))
        authed = False
        async for message in ws:
            if message.type != WSMsgType.TEXT:
                continue
            sent = json.loads(message.data)
            if sent.get("auth") == f"{USER}:{SESSION}" and not authed:
                authed = True
                self.sockets.add(ws)
                await ws.send_str(json.dumps({"history": self._push_answer()}))
        self.sockets.discard(ws)
        return ws

    # --- the loop underneath ---

    def _run(self):
        asyncio.set_event_loop(self.loop)
        app = web.Application()
        app.router.add_post("/api/login", self._login)
        app.router.add_get("/api/job", self._get_job)
        app.router.add_get("/sockjs/websocket", self._socket)
        self.runner = web.AppRunner(app)
        self.loop.run_until_complete(self.runner.setup())
        self.loop.run_until_complete(self._listen())
        self.ready.set()
        self.loop.run_forever()
        self.loop.run_until_complete(self.runner.cleanup())
        self.loop.close()

    async def _listen(self):
        if self.site is None:
            self.site = web.TCPSite(self.runner, "127.0.0.1", self.port, shutdown_timeout=1, reuse_address=True)
            await self.site.start()

    async def _drop(self):
        if self.site is not None:
            await self.site.stop()
            self.site = None
        for ws in list(self.sockets):
            await ws.close()
        self.sockets.clear()

    async def _shutdown(self):
        self.timer.cancel()
        await self._drop()

    async def _send(self, message):
        text = json.dumps(message)
        for ws in list(self.sockets):
            try:
                await ws.send_str(text)
            except ConnectionError:
                self.sockets.discard(ws)

    def _call(self, coroutine):
        asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(10)

    def _push_state(self):
        self._call(self._send({"current": self._push_answer()}))

    def _push_event(self, kind, extra):
        path = self.job["path"]
        payload = {"connector": "serial", "name": path.rsplit("/", 1)[-1], "path": path, "origin": "local",
                   "size": 1468987, "owner": USER, **extra}
        self._call(self._send({"event": {"type": kind, "payload": payload}}))
