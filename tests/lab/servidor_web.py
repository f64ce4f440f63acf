#!/usr/bin/python3
"""The lab's web server: the connectivity check, the speed-test paths, the
public address lookup, the captive portal and the test domain, each on its own
host name (lab.env), over HTTP (80) and HTTPS (443) on one address.

Run by lab.sh inside the "internet" namespace, with lab.env's names in the
environment and LAB_ESTADO naming the lab's state folder (certificate, key,
portal switch, readiness mark)."""

import http.server
import json
import os
import ssl
import sys
import threading
import urllib.parse

CONEXOES_MAXIMAS = 64
SEGUNDOS_SEM_TRAFEGO = 30
# Bigger than any request the program makes, small enough to bound a runaway client.
BYTES_MAXIMOS = 200_000_000
PEDACO = 1024 * 1024

VAR = os.environ
ESTADO = VAR["LAB_ESTADO"]


def modo_do_portal():
    """'pagina', 'redirecionar' or '' (off), as lab.sh's portal switch left it."""
    try:
        with open(os.path.join(ESTADO, "portal"), encoding="utf-8") as arquivo:
            return arquivo.read().strip()
    except FileNotFoundError:
        return ""


def resposta_geo():
    return {
        "status": "success",
        "country": VAR["GEO_PAIS"],
        "countryCode": VAR["GEO_CODIGO_PAIS"],
        "region": VAR["GEO_REGIAO"],
        "regionName": VAR["GEO_REGIAO_NOME"],
        "city": VAR["GEO_CIDADE"],
        "zip": "80000-000",
        "lat": -25.4284,
        "lon": -49.2733,
        "timezone": "America/Sao_Paulo",
        "isp": VAR["GEO_PROVEDOR"],
        "org": VAR["GEO_PROVEDOR"],
        "as": VAR["GEO_AS"],
        "query": VAR["GEO_IP_PUBLICO"],
    }


class Tratador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = SEGUNDOS_SEM_TRAFEGO

    def setup(self):
        super().setup()
        # The TLS handshake happens here, on the connection's own thread, so a
        # slow client never holds up the accepting thread.
        if isinstance(self.connection, ssl.SSLSocket):
            self.connection.do_handshake()

    def host(self):
        return (self.headers.get("Host") or "").split(":")[0].lower()

    def responder(self, codigo, corpo, tipo="text/plain; charset=utf-8", extras=()):
        dados = corpo.encode("utf-8") if isinstance(corpo, str) else corpo
        self.send_response(codigo)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(dados)))
        self.send_header("Cache-Control", "no-store")
        for nome, valor in extras:
            self.send_header(nome, valor)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(dados)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        endereco = urllib.parse.urlsplit(self.path)
        host = self.host()
        if host == VAR["CONECTIVIDADE_HOST"] and endereco.path == VAR["CONECTIVIDADE_CAMINHO"]:
            self.conectividade()
        elif host == VAR["VELOCIDADE_HOST"] and endereco.path == "/__down":
            self.descer(urllib.parse.parse_qs(endereco.query).get("bytes", [""])[0])
        elif host == VAR["GEO_HOST"] and endereco.path == "/json":
            self.responder(200, json.dumps(resposta_geo(), ensure_ascii=False), "application/json; charset=utf-8")
        elif host == VAR["PORTAL_HOST"]:
            self.responder(200, "<html><body><h1>Portal do laboratório</h1><p>Entre para navegar.</p></body></html>",
                           "text/html; charset=utf-8")
        elif host in (VAR["HOST_TESTE"], VAR["DOMINIO_TESTE"]):
            self.responder(200, "<html><body>Talvane lab</body></html>", "text/html; charset=utf-8")
        else:
            self.responder(404, "não encontrado\n")

    def do_POST(self):
        if self.host() == VAR["VELOCIDADE_HOST"] and urllib.parse.urlsplit(self.path).path == "/__up":
            self.subir()
        else:
            self.responder(404, "não encontrado\n")

    def conectividade(self):
        modo = modo_do_portal()
        if modo == "redirecionar":
            self.responder(302, "", extras=[("Location", "http://%s/" % VAR["PORTAL_HOST"])])
        elif modo == "pagina":
            self.responder(200, "<html><body>Portal do laboratório: entre para navegar.</body></html>",
                           "text/html; charset=utf-8")
        else:
            self.responder(200, VAR["CONECTIVIDADE_CORPO"])

    def descer(self, texto):
        if not texto.isdigit() or int(texto) > BYTES_MAXIMOS:
            self.responder(400, "bytes inválido\n")
            return
        falta = int(texto)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(falta))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command == "HEAD":
            return
        zeros = memoryview(bytes(PEDACO))
        while falta > 0:
            pedaco = min(falta, PEDACO)
            self.wfile.write(zeros[:pedaco])
            falta -= pedaco

    def subir(self):
        texto = self.headers.get("Content-Length", "")
        if not texto.isdigit():
            self.responder(411, "Content-Length obrigatório\n")
            return
        falta = int(texto)
        if falta > BYTES_MAXIMOS:
            self.close_connection = True
            self.responder(413, "grande demais\n")
            return
        # Into one buffer: at the speeds measured, a new object per read costs the server
        # more than the line does.
        pedaco = memoryview(bytearray(PEDACO))
        while falta > 0:
            lido = self.rfile.readinto(pedaco[:min(falta, PEDACO)])
            if not lido:
                return
            falta -= lido
        self.responder(200, "ok\n")

    def log_message(self, formato, *argumentos):
        sys.stderr.write("%s %s\n" % (self.address_string(), formato % argumentos))


class Servidor(http.server.ThreadingHTTPServer):
    """Threaded, with a bound on simultaneous connections: the excess is closed at once."""

    daemon_threads = True

    def __init__(self, endereco, vagas, contexto=None):
        self.vagas = vagas
        self.contexto = contexto
        super().__init__(endereco, Tratador)

    def get_request(self):
        conexao, origem = self.socket.accept()
        if self.contexto:
            conexao = self.contexto.wrap_socket(conexao, server_side=True, do_handshake_on_connect=False)
        return conexao, origem

    def process_request(self, pedido, origem):
        if not self.vagas.acquire(blocking=False):
            self.shutdown_request(pedido)
            return
        super().process_request(pedido, origem)

    def process_request_thread(self, pedido, origem):
        try:
            super().process_request_thread(pedido, origem)
        finally:
            self.vagas.release()


def main():
    vagas = threading.BoundedSemaphore(CONEXOES_MAXIMAS)
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(os.path.join(ESTADO, "ca", "web.crt"), os.path.join(ESTADO, "ca", "web.key"))
    servidores = [Servidor((VAR["WEB_IP"], 80), vagas), Servidor((VAR["WEB_IP"], 443), vagas, contexto)]
    for servidor in servidores[1:]:
        threading.Thread(target=servidor.serve_forever, daemon=True).start()
    with open(os.path.join(ESTADO, "web.pronto"), "w", encoding="utf-8"):
        pass
    servidores[0].serve_forever()


if __name__ == "__main__":
    main()
