"""A Bambu printer's file side for tests, on loopback: implicit FTPS (the
handshake first, then the banner) for the LAN user "bblp" with its access
code, serving a folder as the printer's storage. Run as a server by Debian's
python3 (where pyftpdlib is installed); BambuFtps starts and ends it.
    /usr/bin/python3 bambu_ftps.py PORT ROOT CERT KEY   (code in TROLVIN_FTPS_CODE)"""

import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bambu_broker import stop_process  # noqa: E402

SERVER_PYTHON = "/usr/bin/python3"


class BambuFtps:
    def __init__(self, folder, root, cert, key, access_code, port):
        self.port = port
        env = dict(os.environ, TROLVIN_FTPS_CODE=access_code)
        self.process = subprocess.Popen([SERVER_PYTHON, os.path.abspath(__file__), str(port), root, cert, key],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(folder, f"ftps{port}.log"), "w"))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the FTPS stand-in ended at its start")
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
                return
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("the FTPS stand-in did not start")

    def stop(self):
        stop_process(self.process)


def serve(port, root, cert, key, access_code):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    class HandshakingDTPHandler(TLS_DTPHandler):
        # pyftpdlib 1.5.7 drops a data connection whose handshake comes before
        # the transfer command, as curl's does.
        def readable(self):
            return self._ssl_accepting or super().readable()

    class ImplicitTLSHandler(TLS_FTPHandler):
        def handle(self):
            self.secure_connection(self.ssl_context)

        def handle_ssl_established(self):
            if not getattr(self, "_greeted", False):
                self._greeted = True
                TLS_FTPHandler.handle(self)

    authorizer = DummyAuthorizer()
    authorizer.add_user("bblp", access_code, root, perm="elr")
    ImplicitTLSHandler.authorizer = authorizer
    ImplicitTLSHandler.certfile, ImplicitTLSHandler.keyfile = cert, key
    ImplicitTLSHandler.tls_control_required = ImplicitTLSHandler.tls_data_required = True
    ImplicitTLSHandler.dtp_handler = HandshakingDTPHandler
    FTPServer(("127.0.0.1", port), ImplicitTLSHandler).serve_forever(timeout=0.5)


if __name__ == "__main__":
    serve(int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], os.environ["TROLVIN_FTPS_CODE"])
