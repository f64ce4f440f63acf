/*
 * Writes and reads the two messages that pass between the program and its elevated copy, plus the
 * seal and the confirmation line. LerRoteiro reads a script line by line, refuses bad framing, and
 * then compares SeloDoRoteiro over every byte it read, header through FIM, with the expected seal,
 * so the bytes MensagemDoRoteiro sealed are the bytes checked. MensagemDoResultado and
 * LerResultadoDoRoteiro frame and read the result going back. Both readers stop at
 * TamanhoMaximoRoteiro bytes.
 */
#include "network/uAplicar.h"

#include <QCryptographicHash>
#include <QIODevice>

#include "network/uComandos.h"
#include "network/uRede.h"

namespace
{
const QByteArray Cabecalho = QByteArrayLiteral("TALVANE-ROTEIRO 1");
const QByteArray Fim = QByteArrayLiteral("FIM");
const QByteArray PrefixoTexto = QByteArrayLiteral("| ");
const QByteArray PrefixoRetorno = QByteArrayLiteral("RETORNO ");
const QByteArray Confirmacao = QByteArrayLiteral("CONFIRMAR\n");

// An empty line passes. The unsigned casts matter: bytes 0x80..0xFF are negative as char and would
// otherwise slip under the 0x20 test.
bool AsciiImprimivel(const QByteArray& ALinha)
{
    for (const char c : ALinha)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

TRoteiroRecebido Recusado(const QString& AMotivo)
{
    TRoteiroRecebido recebido;
    recebido.Codigo = CodigoRoteiroRecusado;
    recebido.Motivo = AMotivo;
    return recebido;
}

// One line's text without what a result line cannot hold, nor what would turn the
// wizard's text around it: the tools' output may quote names from anywhere.
QByteArray TextoLimpo(const QString& ATexto)
{
    return SemCaracteresPerigosos(ATexto).toUtf8();
}
} // namespace

QByteArray MensagemDoRoteiro(const QStringList& ALinhas, const std::optional<TRetornoRoteiro>& ARetorno)
{
    // Lines are written unchecked: a non-ASCII character becomes UTF-8 bytes that LerRoteiro
    // refuses, and an embedded LF is read back as two lines.
    QByteArray mensagem = Cabecalho + '\n';
    for (const QString& linha : ALinhas)
        mensagem += linha.toUtf8() + '\n';
    if (ARetorno)
    {
        mensagem += PrefixoRetorno + ARetorno->Interface.toUtf8() + '\n';
        for (const QString& linha : ARetorno->Linhas)
            mensagem += linha.toUtf8() + '\n';
    }
    return mensagem + Fim + '\n';
}

QByteArray MensagemDeConfirmacao()
{
    return Confirmacao;
}

bool LerConfirmacao(QIODevice& AEntrada)
{
    // Never more than the line itself: a longer one, or another, reads differently.
    return AEntrada.readLine(Confirmacao.size() + 1) == Confirmacao;
}

QString SeloDoRoteiro(const QByteArray& AMensagem)
{
    return QString::fromLatin1(QCryptographicHash::hash(AMensagem, QCryptographicHash::Sha256).toHex());
}

TRoteiroRecebido LerRoteiro(QIODevice& AEntrada, const QString& ASelo)
{
    QByteArray lido;
    QStringList linhas;
    std::optional<TRetornoRoteiro> retorno;
    for (;;)
    {
        // lido keeps every byte taken so far, header included: it is what the size budget counts
        // and what the seal is checked against.
        const qint64 resta = TamanhoMaximoRoteiro - lido.size();
        // Asking for more than what is left tells a message that goes beyond the limit.
        const QByteArray linha = resta > 0 ? AEntrada.readLine(resta + 2) : QByteArray();
        // Only a stream that yields nothing at all is absent; an empty read after some bytes fails
        // below as interrupted, since it has no LF.
        if (linha.isEmpty() && lido.isEmpty())
        {
            TRoteiroRecebido ausente;
            ausente.Codigo = CodigoRoteiroAusente;
            ausente.Motivo = QStringLiteral("nada chegou");
            return ausente;
        }
        // resta <= 0 covers a stream that reached exactly TamanhoMaximoRoteiro bytes without FIM:
        // no read is made and the message is too large.
        if (linha.size() > resta || resta <= 0)
            return Recusado(QStringLiteral("mensagem maior que %1 bytes").arg(TamanhoMaximoRoteiro));
        if (!linha.endsWith('\n'))
            return Recusado(QStringLiteral("mensagem interrompida"));
        lido += linha;
        const QByteArray texto = linha.chopped(1);
        if (!AsciiImprimivel(texto))
            return Recusado(QStringLiteral("linha %1: bytes fora do texto ASCII").arg(linhas.size() + 1));
        if (lido.size() == linha.size())
        {
            if (texto != Cabecalho)
                return Recusado(QStringLiteral("cabeçalho desconhecido"));
            continue;
        }
        // Reading stops here, so a CONFIRMAR line sent later stays on the device for
        // LerConfirmacao.
        if (texto == Fim)
            break;
        if (texto.startsWith(PrefixoRetorno))
        {
            const QString interface = QString::fromLatin1(texto.mid(PrefixoRetorno.size()));
            if (retorno || !NomeInterfaceValido(interface))
                return Recusado(QStringLiteral("seção de retorno inválida"));
            retorno = TRetornoRoteiro{interface, {}};
            continue;
        }
        QStringList& destino = retorno ? retorno->Linhas : linhas;
        // The cap counts each section apart: up to LinhasMaximasRoteiro lines before RETORNO and
        // as many after it.
        if (destino.size() == LinhasMaximasRoteiro)
            return Recusado(QStringLiteral("mais de %1 linhas").arg(LinhasMaximasRoteiro));
        destino << QString::fromLatin1(texto);
    }
    // A message with only a RETORNO section, or nothing between header and FIM, is refused.
    if (linhas.isEmpty())
        return Recusado(QStringLiteral("roteiro vazio"));
    if (SeloDoRoteiro(lido) != ASelo)
        return Recusado(QStringLiteral("o roteiro não é o que foi autorizado"));
    TRoteiroRecebido recebido;
    recebido.Codigo = CodigoSucesso;
    recebido.Linhas = linhas;
    recebido.Retorno = retorno;
    return recebido;
}

QByteArray MensagemDoResultado(const QString& AEstado, const QStringList& ATextos)
{
    QByteArray mensagem = AEstado.toLatin1() + '\n';
    for (const QString& texto : ATextos)
        for (const QString& linha : texto.split(QLatin1Char('\n')))
            mensagem += PrefixoTexto + TextoLimpo(linha) + '\n';
    // A result beyond the limit loses its texts, never its framing.
    if (mensagem.size() + Fim.size() + 1 > TamanhoMaximoRoteiro)
        mensagem = AEstado.toLatin1() + '\n' + PrefixoTexto + "...\n";
    return mensagem + Fim + '\n';
}

TResultadoRecebido LerResultadoDoRoteiro(const QByteArray& AMensagem)
{
    TResultadoRecebido resultado;
    // A message cut at the limit loses its final FIM and reads as incomplete.
    QList<QByteArray> linhas = AMensagem.left(TamanhoMaximoRoteiro).split('\n');
    // A whole message ends with "FIM\n": the split leaves an empty piece after it.
    if (linhas.size() < 3 || !linhas.last().isEmpty() || linhas.at(linhas.size() - 2) != Fim)
        return resultado;
    // Example: "OK\n| a\nFIM\n" splits into OK, "| a", FIM and an empty piece; dropping the last
    // two leaves Estado OK and Textos [a].
    linhas.resize(linhas.size() - 2);
    resultado.Estado = QString::fromLatin1(linhas.takeFirst());
    for (const QByteArray& linha : linhas)
    {
        // A line without the prefix stops reading with Completo false, keeping the state and the
        // texts read so far.
        if (!linha.startsWith(PrefixoTexto))
            return resultado;
        resultado.Textos << SemCaracteresPerigosos(QString::fromUtf8(linha.mid(PrefixoTexto.size())));
    }
    resultado.Completo = true;
    return resultado;
}
