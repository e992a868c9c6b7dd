"""A stand-in PrusaLink host on loopback, from PrusaLink's OpenAPI description:
`GET /api/v1/status` and `GET /api/v1/job` behind HTTP Digest authentication
(MD5, qop "auth", checked as RFC 7616 computes it: a wrong password is a 401).
The test scripts the printer's state and its job, can make the host ask for
Basic instead (it notes every Authorization header it is sent), answer a body
too large to read or one the description does not know, stop (a loss in the middle of a job) and start again on
the same port.

    host = PrusaLinkHost("maker", password)
    host.set(state="PRINTING", job={...})
    host.stop(); host.start()
"""

import asyncio
import hashlib
import os
import socket
import threading
import time

from aiohttp import web

REALM = "Printer API"
JOB_STATES = {"PRINTING", "PAUSED", "FINISHED", "STOPPED", "ERROR"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def digest_fields(header):
    """The name=value pairs of a Digest Authorization header."""
    fields = {}
    rest = header[len("Digest "):]
    while rest:
        name, _, rest = rest.strip().partition("=")
        if rest.startswith('"'):
            value, _, rest = rest[1:].partition('"')
        else:
            value, _, rest = rest.partition(",")
            value = value.strip()
        fields[name.strip().lower()] = value
        rest = rest.lstrip().removeprefix(",")
    return fields


class PrusaLinkHost:
    def __init__(self, user, password, port=None):
        self.user = user
        self.password = password
        self.port = port or free_port()
        self.scheme = "Digest"   # or "Basic": the host asks for Basic alone
        self.huge = False        # answer the status past any cap: True (its length said first) or "chunked"
        self.odd = None          # answer the status as no document says: "state", "500", "html" or "redirect"
        self.redirect_to = None  # the port on loopback a "redirect" sends the client to
        self.state = "IDLE"
        self.job = None          # the job's answer, as the document describes it
        self.authorizations = []  # the scheme of every Authorization header sent
        self.end_answered = None  # when a status first told of the job's end (time.monotonic())
        self.nonces = set()
        self._lock = threading.Lock()
        self._loop = None
        self._thread = None
        self.start()

    def set(self, state, job=None, **changes):
        """The printer's state and its job; `changes` alter the job in place."""
        with self._lock:
            self.state = state
            self.end_answered = None
            if job is not None:
                self.job = job
            if self.job is not None:
                self.job.update(changes)
                if state in JOB_STATES:
                    self.job["state"] = state

    def start(self):
        ready = threading.Event()
        self._thread = threading.Thread(target=self._serve, args=(ready,), daemon=True)
        self._thread.start()
        if not ready.wait(10):
            raise RuntimeError("the PrusaLink stand-in did not start")

    def stop(self):
        if self._loop is None:
            return
        self._loop.call_soon_threadsafe(self._stop.set)
        self._thread.join(10)
        self._loop = None

    def _serve(self, ready):
        self._loop = asyncio.new_event_loop()
        self._loop.run_until_complete(self._run(ready))
        self._loop.close()

    async def _run(self, ready):
        self._stop = asyncio.Event()
        app = web.Application(client_max_size=4096)
        app.router.add_get("/api/v1/status", self._status)
        app.router.add_get("/api/v1/job", self._job)
        runner = web.AppRunner(app, access_log=None)
        await runner.setup()
        site = web.TCPSite(runner, "127.0.0.1", self.port, reuse_address=True, shutdown_timeout=0)
        await site.start()
        ready.set()
        await self._stop.wait()
        await runner.cleanup()

    def _refusal(self):
        if self.scheme == "Basic":
            challenge = f'Basic realm="{REALM}"'
        else:
            nonce = os.urandom(16).hex()
            self.nonces.add(nonce)
            challenge = f'Digest realm="{REALM}", nonce="{nonce}", qop="auth", algorithm=MD5'
        return web.json_response({"title": "Unauthorized", "text": "Unauthorized"}, status=401,
                                 headers={"WWW-Authenticate": challenge})

    def _authorized(self, request):
        header = request.headers.get("Authorization")
        if header is None:
            return False
        self.authorizations.append(header.split(" ", 1)[0])
        if self.scheme != "Digest" or not header.startswith("Digest "):
            return False
        fields = digest_fields(header)
        if fields.get("username") != self.user or fields.get("realm") != REALM:
            return False
        if fields.get("nonce") not in self.nonces or fields.get("uri") != request.path_qs:
            return False
        ha1 = md5(f"{self.user}:{REALM}:{self.password}")
        ha2 = md5(f"{request.method}:{fields['uri']}")
        if fields.get("qop") != "auth":
            return False
        expected = md5(f"{ha1}:{fields['nonce']}:{fields.get('nc')}:{fields.get('cnonce')}:auth:{ha2}")
        return fields.get("response") == expected

    async def _status(self, request):
        if self.odd == "redirect":
            raise web.HTTPFound(f"http://127.0.0.1:{self.redirect_to}{request.path}")
        if not self._authorized(request):
            return self._refusal()
        if self.odd == "state":
            return web.json_response({"printer": {"state": "MELTING"}})
        if self.odd == "500":
            return web.Response(status=500, text="Internal Server Error")
        if self.odd == "html":
            return web.Response(text="<html><body>PrusaLink</body></html>", content_type="text/html")
        if self.huge == "chunked":
            return await self._endless(request)
        if self.huge:
            return web.Response(body=b" " * (5 << 20), content_type="application/json")
        with self._lock:
            answer = {"storage": {"path": "/usb/", "name": "usb", "read_only": False},
                      "printer": {"state": self.state, "temp_nozzle": 214.9, "temp_bed": 59.5}}
            if self.job is not None and self.state not in ("IDLE", "READY"):
                answer["job"] = {key: self.job[key] for key in ("id", "progress", "time_remaining", "time_printing")
                                 if key in self.job}
            if self.state in ("FINISHED", "STOPPED", "ERROR") and self.end_answered is None:
                self.end_answered = time.monotonic()
        return web.json_response(answer)

    async def _endless(self, request):
        """A body of no announced length that goes on past any cap, until the client hangs up."""
        response = web.StreamResponse(headers={"Content-Type": "application/json"})
        response.enable_chunked_encoding()
        await response.prepare(request)
        try:
            for _ in range(5 << 4):
                await response.write(b" " * (64 << 10))
        except (ConnectionError, asyncio.CancelledError):
            pass
        return response

    async def _job(self, request):
        if not self._authorized(request):
            return self._refusal()
        with self._lock:
            if self.job is None or self.state in ("IDLE", "READY"):
                return web.Response(status=204)
            return web.json_response(self.job)


def sample_job(job_id, file_name, grams, progress=0.0, time_printing=60):
    """A job printing `file_name` whose G-code summary names `grams` per tool."""
    meta = {"filament used [g]": round(sum(grams), 2), "filament_type": ";".join("PLA" for _ in grams),
            "layer_height": 0.2}
    if len(grams) > 1:
        meta["filament used [g] per tool"] = grams
    return {"id": job_id, "state": "PRINTING", "progress": progress, "time_remaining": 600,
            "time_printing": time_printing, "inaccurate_estimates": False,
            "file": {"name": file_name[:8].upper() + ".BGC", "display_name": file_name, "path": "/usb",
                     "size": 2393142, "m_timestamp": 1767225600, "meta": meta,
                     "refs": {"download": f"/usb/{file_name}"}}}


def main():
    """The host as a process (for the window's journeys): its port as the first line, then one
    JSON command a line ({"state": …, "job": {"id", "file", "grams", "progress"}?, "progress": …?})
    answered {"ok": true} or {"ok": false, "error": …}; ended when its input ends."""
    import argparse
    import json
    import sys
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="maker")
    parser.add_argument("--password", required=True)
    arguments = parser.parse_args()
    host = PrusaLinkHost(arguments.user, arguments.password)
    print(json.dumps({"port": host.port}), flush=True)
    try:
        for line in sys.stdin:
            try:
                command = json.loads(line)
                job = command.pop("job", None)
                state = command.pop("state")
                if job is not None:
                    job = sample_job(job["id"], job["file"], job["grams"], job.get("progress", 0.0))
                host.set(state, job, **command)
                print(json.dumps({"ok": True}), flush=True)
            except (ValueError, KeyError, TypeError) as error:
                print(json.dumps({"ok": False, "error": str(error)}), flush=True)
    finally:
        host.stop()


if __name__ == "__main__":
    main()
