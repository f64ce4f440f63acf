#!/usr/bin/python3
"""The program as a screen reader meets it, inside the lab's client.

Run on an X display of its own and inside a session bus of its own (xvfb-run and
dbus-run-session around this script): it turns the accessibility bus on as a screen reader
does, starts the program, reads its accessible tree over AT-SPI and walks the change path
with the keyboard alone (keys synthesized through AT-SPI, as assistive technology sends
them): configure-IP page, the fixed address typed in, Aplicar, the wizard's review, its
check, Concluir. The display has no window manager: xdotool gives each window that opens
the keyboard, as one would. Prints one line per step; exits 1 on the first failed check,
with the window's tree as it stood. Everything is bounded in time; the program ends with
the script.

    leitor_de_tela.py PROGRAMA IP GATEWAY [--segundos N]
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

TECLAS = {
    "Tab": 0xFF09,
    "Return": 0xFF0D,
    "space": 0x20,
    "Right": 0xFF53,
    "Down": 0xFF54,
    "2": 0x32,
}
MASCARA_CTRL = 1 << 2
# A text that is only read: the roles a toolkit may give it.
TEXTO = (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC)


class Falha(Exception):
    pass


class TempoEsgotado(Exception):
    pass


def passo(texto):
    print("ok: " + texto, flush=True)


def exigir(condicao, texto):
    if not condicao:
        raise Falha(texto)


def bombear(segundos):
    """Lets the bus deliver its events for a while."""
    contexto = GLib.MainContext.default()
    fim = time.monotonic() + segundos
    while time.monotonic() < fim:
        while contexto.pending():
            contexto.iteration(False)
        time.sleep(0.02)


def esperar(condicao, segundos, texto):
    fim = time.monotonic() + segundos
    while True:
        try:
            valor = condicao()
        except GLib.Error:
            valor = None  # an object that went away while it was read
        if valor:
            return valor
        if time.monotonic() >= fim:
            raise Falha(texto)
        bombear(0.1)


MARCAS = {"focado": pyatspi.STATE_FOCUSED, "marcado": pyatspi.STATE_CHECKED, "selecionado": pyatspi.STATE_SELECTED,
          "disponivel": pyatspi.STATE_SENSITIVE, "visivel": pyatspi.STATE_SHOWING}


def papel(objeto):
    return objeto.getRoleName()


def descrever(objeto):
    return "%s \"%s\"" % (papel(objeto), objeto.name)


def arvore(objeto, nivel=0, linhas=None):
    linhas = [] if linhas is None else linhas
    if nivel > 40 or len(linhas) > 400:
        return linhas
    conjunto = objeto.getState()
    marcas = [nome for nome, estado in MARCAS.items() if conjunto.contains(estado)]
    linhas.append("  " * nivel + "%s [%s] %s" % (descrever(objeto), objeto.description, ",".join(marcas)))
    for filho in objeto:
        if filho is not None:
            arvore(filho, nivel + 1, linhas)
    return linhas


def descendentes(raiz, predicado):
    return pyatspi.findAllDescendants(raiz, predicado)


def mostrado(objeto):
    return objeto.getState().contains(pyatspi.STATE_SHOWING)


def relacionados(objeto, tipo):
    """The names of the objects objeto has a relation of that type to."""
    return [relacao.getTarget(i).name for relacao in objeto.getRelationSet()
            if relacao.getRelationType() == tipo for i in range(relacao.getNTargets())]


def um(raiz, papeis, nome):
    """The one object shown under raiz with that role (or one of those roles) and name."""
    papeis = papeis if isinstance(papeis, tuple) else (papeis,)
    achados = descendentes(raiz, lambda o: o is not None and o.getRole() in papeis
                           and o.name == nome and mostrado(o))
    exigir(len(achados) == 1, "%d objetos \"%s\" com o papel %s" % (len(achados), nome, papeis))
    return achados[0]


class Teclado:
    """Keys as assistive technology synthesizes them, and where the focus lands after each."""

    def __init__(self):
        self.foco = None
        pyatspi.Registry.registerEventListener(self._focou, "object:state-changed:focused")

    def _focou(self, evento):
        if evento.detail1 == 1:
            self.foco = evento.source

    def tecla(self, nome, ctrl=False):
        if ctrl:
            Atspi.generate_keyboard_event(MASCARA_CTRL, None, Atspi.KeySynthType.LOCKMODIFIERS)
        Atspi.generate_keyboard_event(TECLAS[nome], None, Atspi.KeySynthType.SYM)
        if ctrl:
            Atspi.generate_keyboard_event(MASCARA_CTRL, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
        bombear(0.3)

    def digitar(self, texto):
        Atspi.generate_keyboard_event(0, texto, Atspi.KeySynthType.STRING)
        bombear(0.3)

    def focado(self, papel_esperado, nome):
        """The focus is on a control of that role whose name is nome (or passes nome, a test)."""
        atual = self.foco
        return (atual is not None and atual.getRole() == papel_esperado
                and (nome(atual) if callable(nome) else atual.name == nome)
                and atual.getState().contains(pyatspi.STATE_FOCUSED))

    def tab_ate(self, papel_esperado, nome, limite=40):
        """Tab until the focus is on that control, as a user listening to each stop does."""
        if self.focado(papel_esperado, nome):
            passo("o foco já está em %s" % descrever(self.foco))
            return self.foco
        ouvidos = []
        for _ in range(limite):
            self.tecla("Tab")
            if self.focado(papel_esperado, nome):
                passo("Tab chega a %s" % descrever(self.foco))
                return self.foco
            ouvidos.append(descrever(self.foco) if self.foco is not None else "(nada)")
        raise Falha("Tab não chegou a %s; ouviu: %s" % (papel_esperado, "; ".join(ouvidos)))


def dar_foco(titulo):
    """What the desktop's window manager does for a window that opens: gives it the keyboard.
    The lab's display has no window manager, so xdotool does it."""
    subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--name", "^%s$" % titulo,
                    "windowfocus", "--sync"], check=True, timeout=15, stdout=subprocess.DEVNULL)


def ligar_leitor_de_tela():
    """What a screen reader does on start: tells applications to expose their tree."""
    sessao = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    sessao.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                     GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                     None, Gio.DBusCallFlags.NONE, 10000, None)


def aplicativo(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def janela(app, papel_esperado, predicado=lambda j: True):
    for filho in app or []:
        if filho is not None and filho.getRole() == papel_esperado and mostrado(filho) and predicado(filho):
            return filho
    return None


def verificar_janela_principal(principal):
    abas = [o for o in descendentes(principal, lambda o: o is not None and o.getRole() == pyatspi.ROLE_PAGE_TAB)
            if mostrado(o)]
    nomes = [a.name for a in abas]
    exigir(nomes[:5] == ["Visão geral", "Configurar IP", "Perfis salvos", "Servidores DNS", "Diagnóstico"],
           "barra lateral: %s" % nomes)
    selecionadas = [a.name for a in abas if a.getState().contains(pyatspi.STATE_SELECTED)]
    exigir(selecionadas == ["Visão geral"], "abas selecionadas: %s" % selecionadas)
    passo("barra lateral: %s; selecionada: Visão geral" % ", ".join(nomes))
    # A list box is named by what it shows; its label is the text just before it, and the two
    # point at each other, as a screen reader reads them together.
    for rotulo, valor in (("Idioma", "Português"), ("Tema", "Seguir o sistema")):
        lista = um(principal, pyatspi.ROLE_COMBO_BOX, valor)
        anterior = lista.parent[lista.getIndexInParent() - 1]
        exigir(anterior.getRole() in TEXTO and anterior.name == rotulo, "antes de %s: %s" % (valor, descrever(anterior)))
        lido = relacionados(lista, pyatspi.RELATION_LABELLED_BY)
        exigir(lido == [rotulo], "%s rotulada por %s" % (valor, lido))
        rotulada = relacionados(anterior, pyatspi.RELATION_LABEL_FOR)
        exigir(rotulada == [valor], "%s é rótulo de %s" % (rotulo, rotulada))
    passo("listas Idioma (Português) e Tema (Seguir o sistema), cada uma depois do seu rótulo e rotulada por ele")


def verificar_pagina_config_ip(principal):
    auto = um(principal, pyatspi.ROLE_RADIO_BUTTON, "Automático (recomendado)")
    manual = um(principal, pyatspi.ROLE_RADIO_BUTTON, "Manual (IP fixo)")
    exigir(auto.getState().contains(pyatspi.STATE_CHECKED), "a placa do lab é automática, a opção não está marcada")
    exigir(not manual.getState().contains(pyatspi.STATE_CHECKED), "Manual marcada sem ninguém escolher")
    exigir(manual.description == "Você define o IP. Útil para impressoras, câmeras e servidores.",
           "descrição de Manual: %s" % manual.description)
    aplicar = um(principal, pyatspi.ROLE_PUSH_BUTTON, "Aplicar")
    passo("página Configurar IP: Automático marcada, Manual com descrição, botão %s" % descrever(aplicar))


def caminho(programa, ip, gateway, teclado):
    # The splash is a frame named "Talvane" too; the main window's title carries the version.
    principal = esperar(lambda: janela(aplicativo(programa.pid), pyatspi.ROLE_FRAME,
                                       lambda j: j.name.startswith("Talvane") and "·" in j.name),
                        40, "a janela principal não apareceu no barramento de acessibilidade")
    passo("janela principal %s" % descrever(principal))
    dar_foco(principal.name)
    esperar(lambda: principal.getState().contains(pyatspi.STATE_ACTIVE), 10, "a janela principal não ficou ativa")
    verificar_janela_principal(principal)

    teclado.tecla("2", ctrl=True)
    aba = esperar(lambda: teclado.focado(pyatspi.ROLE_PAGE_TAB, "Configurar IP") and teclado.foco, 5,
                  "Ctrl+2 não levou o foco a Configurar IP")
    esperar(lambda: aba.getState().contains(pyatspi.STATE_SELECTED), 5, "Configurar IP não ficou selecionada")
    passo("Ctrl+2: foco e seleção em Configurar IP")
    verificar_pagina_config_ip(principal)

    teclado.tab_ate(pyatspi.ROLE_RADIO_BUTTON, "Automático (recomendado)")
    teclado.tecla("Right")
    manual = esperar(lambda: teclado.focado(pyatspi.ROLE_RADIO_BUTTON, "Manual (IP fixo)") and teclado.foco, 5,
                     "a seta não levou o foco a Manual")
    teclado.tecla("space")
    esperar(lambda: manual.getState().contains(pyatspi.STATE_CHECKED), 5, "Espaço não marcou Manual")
    passo("seta e Espaço marcam Manual (IP fixo)")

    teclado.tab_ate(pyatspi.ROLE_TEXT, "Endereço IP")
    teclado.digitar(ip)
    teclado.tab_ate(pyatspi.ROLE_TEXT, "Roteador (gateway)")
    teclado.digitar(gateway)
    teclado.tab_ate(pyatspi.ROLE_COMBO_BOX, lambda lista: any(
        item.name == "Personalizado…" for item in pyatspi.findAllDescendants(lista, lambda o: o is not None)))
    # A closed list moves to the next entry with the arrow: the first server after the router's.
    dns = teclado.foco
    lido = relacionados(dns, pyatspi.RELATION_LABELLED_BY)
    exigir(lido == ["Servidor DNS"], "lista de servidores DNS rotulada por %s" % lido)
    passo("a lista de servidores DNS é rotulada por Servidor DNS")
    teclado.tecla("Down")
    esperar(lambda: dns.name != "Do roteador (automático)", 5, "a seta não mudou o servidor DNS")
    passo("a seta escolhe o servidor DNS %s" % dns.name)
    esperar(lambda: any("Livre: nenhum aparelho da rede usa este IP." in o.name
                        for o in descendentes(principal, lambda o: o is not None and o.getRole() in TEXTO)),
            30, "o IP digitado não foi verificado como livre")
    passo("o IP digitado foi verificado: livre")
    aplicar = um(principal, pyatspi.ROLE_PUSH_BUTTON, "Aplicar")
    esperar(lambda: aplicar.getState().contains(pyatspi.STATE_SENSITIVE), 10, "Aplicar não ficou disponível")
    teclado.tab_ate(pyatspi.ROLE_PUSH_BUTTON, "Aplicar", limite=60)
    teclado.tecla("space")

    app = aplicativo(programa.pid)
    assistente = esperar(lambda: janela(app, pyatspi.ROLE_DIALOG), 15, "o assistente não abriu")
    exigir(assistente.name.startswith("Aplicar configuração — "), "assistente: %s" % descrever(assistente))
    passo("assistente %s" % descrever(assistente))
    dar_foco(assistente.name)
    esperar(lambda: assistente.getState().contains(pyatspi.STATE_ACTIVE), 10, "o assistente não ficou ativo")
    um(assistente, TEXTO, "Aplicar esta configuração na placa %s?" % assistente.name.split(" — ", 1)[1])
    um(assistente, pyatspi.ROLE_PUSH_BUTTON, "Voltar e editar")
    teclado.tab_ate(pyatspi.ROLE_PUSH_BUTTON, "Aplicar agora")
    teclado.tecla("Return")
    passo("Enter em Aplicar agora")

    concluir = esperar(lambda: descendentes(assistente, lambda o: o is not None and o.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                            and o.name in ("Concluir", "Tentar de novo") and mostrado(o)),
                       120, "o assistente não terminou")[0]
    exigir(concluir.name == "Concluir", "o assistente terminou em erro")
    um(assistente, TEXTO, "Pronto! A internet está funcionando")
    passo("assistente: Pronto! A internet está funcionando")
    teclado.tab_ate(pyatspi.ROLE_PUSH_BUTTON, "Concluir")
    teclado.tecla("Return")
    esperar(lambda: janela(aplicativo(programa.pid), pyatspi.ROLE_DIALOG) is None, 10, "Concluir não fechou o assistente")
    passo("Enter em Concluir fecha o assistente")


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("programa")
    argumentos.add_argument("ip")
    argumentos.add_argument("gateway")
    argumentos.add_argument("--segundos", type=int, default=240)
    opcoes = argumentos.parse_args()

    def esgotou(*_):
        raise TempoEsgotado()

    signal.signal(signal.SIGALRM, esgotou)
    signal.alarm(opcoes.segundos)
    ligar_leitor_de_tela()
    teclado = Teclado()
    with tempfile.TemporaryDirectory() as casa:
        ambiente = dict(os.environ, HOME=casa, XDG_CONFIG_HOME=casa + "/config", XDG_DATA_HOME=casa + "/data",
                        XDG_CACHE_HOME=casa + "/cache", QT_QPA_PLATFORM="xcb")
        ambiente.pop("QT_ACCESSIBILITY", None)
        ambiente.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        with open(casa + "/programa.log", "wb") as registro:
            programa = subprocess.Popen([opcoes.programa], env=ambiente, stdout=registro, stderr=subprocess.STDOUT)
        codigo = 0
        try:
            caminho(programa, opcoes.ip, opcoes.gateway, teclado)
        except Exception as erro:  # noqa: BLE001 -- whatever stopped the walk, the tree tells why
            codigo = 1
            print("FALHA: %s" % (erro if not isinstance(erro, TempoEsgotado) else "tempo esgotado"), flush=True)
            app = aplicativo(programa.pid) if programa.poll() is None else None
            for filho in (app or []):
                if filho is not None:
                    print("\n".join(arvore(filho)), flush=True)
        finally:
            signal.alarm(0)
            programa.terminate()
            try:
                programa.wait(10)
            except subprocess.TimeoutExpired:
                programa.kill()
                programa.wait()
            with open(casa + "/programa.log", "rb") as registro:
                saida = registro.read().decode(errors="replace").strip()
            if saida:
                print("--- saída do programa ---\n" + saida, flush=True)
    return codigo


if __name__ == "__main__":
    sys.exit(main())
