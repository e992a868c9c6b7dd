"""The Moonraker stand-in (moonraker_host.py) as a process a test in any
Python drives: started on a free loopback port, one command a line, ended
with the test. The stand-in needs python3-websockets, so it runs under the
system's Python whatever runs the test."""

import json
import os
import subprocess

HOST_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "moonraker_host.py")
SYSTEM_PYTHON = "/usr/bin/python3"


class MoonrakerHost:
    def __init__(self, api_key=None):
        arguments = [SYSTEM_PYTHON, HOST_SCRIPT] + (["--api-key", api_key] if api_key else [])
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = json.loads(self.process.stdout.readline())["port"]

    def command(self, **command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if not answer.pop("ok"):
            raise AssertionError(f"stand-in: {answer['error']}")
        return answer

    def requests(self, method):
        return [sent["params"] for sent in self.command(requests=True)["requests"] if sent["method"] == method]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
