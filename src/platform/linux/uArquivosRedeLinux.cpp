/*
 * Turns the resolver file and DHCP lease files into address lists and TConcessaoDhcp records,
 * keeping only dotted IPv4 texts that IPValido accepts. It also finds the lease files of running
 * dhclient processes by walking a proc folder. A file counts only when the process and both the
 * file and its folder belong to the expected user. TArquivosObservados::Ler caches each file's
 * bytes by path, keyed on inode, size and nanosecond modification time, behind one mutex, so
 * repeated calls read again only files that changed.
 */
#include "platform/linux/uArquivosRedeLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "network/uRede.h"

namespace
{
// Ler refuses a file larger than this (262144 bytes) outright rather than reading part of it.
constexpr int64_t TamanhoMaximoArquivo = 256 * 1024;
// /proc/PID/{comm,status,cmdline} fit in this.
constexpr qint64 TamanhoMaximoProcesso = 4096;

QByteArray LerDoProcesso(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    // Reads at most 4096 bytes. A missing or unreadable file gives an empty array, which every
    // caller below treats as a non-match: an empty comm is not "dhclient", and a status without
    // "Uid:" is rejected.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.read(TamanhoMaximoProcesso) : QByteArray();
}

// The real and effective user of a process from its status file (which, unlike the owner
// of its /proc folder, a process cannot change by making itself non-dumpable).
bool ProcessoDoUsuario(const QByteArray& AStatus, unsigned AUsuario)
{
    // Only the first "Uid:" line is judged; the function returns on it whether it matches or not.
    for (const QByteArray& linha : AStatus.split('\n'))
    {
        if (!linha.startsWith("Uid:"))
            continue;
        // Example: "Uid:\t0\t0\t0\t0" becomes "0 0 0 0" after mid(4) and simplified, so ids holds
        // four fields, of which the first two are the real and effective user.
        const QList<QByteArray> ids = linha.mid(4).simplified().split(' ');
        bool realOk = false;
        bool efetivoOk = false;
        // toUInt returns 0 on failure, so without the ok flags a garbled field would pass as user
        // 0. The && order makes each toUInt run before its flag is read.
        return ids.size() >= 2 && ids.at(0).toUInt(&realOk) == AUsuario && realOk
               && ids.at(1).toUInt(&efetivoOk) == AUsuario && efetivoOk;
    }
    return false;
}

// Dotted IPv4 texts out of a list separated by commas or blanks; anything else is dropped.
QStringList EnderecosIPv4(const QByteArray& ATexto)
{
    QStringList enderecos;
    // Commas become blanks after simplifying, so "a, b" and "a,b" split into the same addresses.
    for (const QByteArray& parte : ATexto.simplified().replace(',', ' ').split(' '))
    {
        const QString texto = QString::fromLatin1(parte);
        // Repeats are skipped, so each address keeps the position of its first appearance.
        if (IPValido(texto) && !enderecos.contains(texto))
            enderecos.append(texto);
    }
    return enderecos;
}

QString IPv4OuVazio(const QByteArray& ATexto)
{
    const QString texto = QString::fromLatin1(ATexto.trimmed());
    // Invalid text becomes an empty QString, so a field is never left holding raw file text.
    return IPValido(texto) ? texto : QString();
}
} // namespace

QStringList ServidoresDoResolvConf(const QByteArray& ATexto)
{
    QStringList servidores;
    for (const QByteArray& linha : ATexto.split('\n'))
    {
        const QList<QByteArray> partes = linha.simplified().split(' ');
        // Lines with fewer than two words, or whose first word is not exactly "nameserver", are
        // skipped. Only the second word is read, so anything after the address is ignored.
        if (partes.size() < 2 || partes.at(0) != "nameserver")
            continue;
        const QString servidor = QString::fromLatin1(partes.at(1));
        if (IPValido(servidor) && !servidores.contains(servidor))
            servidores.append(servidor);
    }
    return servidores;
}

std::vector<TConcessaoDhcp> LerConcessoesDhclient(const QByteArray& ATexto)
{
    std::vector<TConcessaoDhcp> concessoes;
    std::optional<TConcessaoDhcp> atual;
    for (const QByteArray& linhaBruta : ATexto.split('\n'))
    {
        QByteArray linha = linhaBruta.simplified();
        // A block opens only on the normalized line "lease {". Opening another block before "}"
        // throws away the unfinished one.
        if (linha == "lease {")
        {
            atual = TConcessaoDhcp{};
            continue;
        }
        // Lines outside a block are ignored. A block still open at the end of the text is dropped,
        // because only "}" pushes it.
        if (!atual)
            continue;
        if (linha == "}")
        {
            concessoes.push_back(std::move(*atual));
            atual.reset();
            continue;
        }
        // Statements must end in ';', which is chopped off before the keys are matched.
        if (!linha.endsWith(';'))
            continue;
        linha.chop(1);
        const auto valor = [&](const char* AChave) -> std::optional<QByteArray> {
            if (!linha.startsWith(AChave))
                return std::nullopt;
            return linha.mid(static_cast<qsizetype>(qstrlen(AChave)));
        };
        // The quotes around the interface name are stripped. A key repeated inside one block
        // overwrites its earlier value.
        if (const auto v = valor("interface "))
            atual->Interface = QString::fromUtf8(QByteArray(*v).replace('"', ""));
        else if (const auto v = valor("fixed-address "))
            atual->Endereco = IPv4OuVazio(*v);
        else if (const auto v = valor("option dhcp-server-identifier "))
            atual->Servidor = IPv4OuVazio(*v);
        else if (const auto v = valor("option domain-name-servers "))
            atual->Dns = EnderecosIPv4(*v);
    }
    return concessoes;
}

std::optional<TConcessaoDhcp> LerConcessaoChaveValor(const QByteArray& ATexto)
{
    TConcessaoDhcp concessao;
    for (const QByteArray& linha : ATexto.split('\n'))
    {
        const qsizetype igual = linha.indexOf('=');
        // igual <= 0 skips lines with no '=' (-1) and lines with an empty key ('=' first).
        if (igual <= 0)
            continue;
        const QByteArray chave = linha.left(igual).trimmed();
        const QByteArray valor = linha.mid(igual + 1).trimmed();
        if (chave == "ADDRESS")
            concessao.Endereco = IPv4OuVazio(valor);
        else if (chave == "SERVER_ADDRESS")
            concessao.Servidor = IPv4OuVazio(valor);
        else if (chave == "DNS")
            concessao.Dns = EnderecosIPv4(valor);
    }
    // A record without a valid ADDRESS is not a lease. Interface is never set by this format.
    if (concessao.Endereco.isEmpty())
        return std::nullopt;
    return concessao;
}

QString ArquivoDeConcessaoDoDhclient(const QByteArray& ALinhaDeComando)
{
    // Example: "/sbin/dhclient\0-lf\0/var/lib/x.leases\0eth0\0" splits into the program, "-lf",
    // the path, "eth0" and a trailing empty part.
    const QList<QByteArray> argumentos = ALinhaDeComando.split('\0');
    // Any program path ending in those letters passes here; ArquivosDeConcessaoConfiaveis also
    // requires comm to be "dhclient".
    if (argumentos.isEmpty() || !argumentos.at(0).endsWith("dhclient"))
        return {};
    // The first "-lf" followed by an absolute path wins. A relative path, or a "-lf" that is the
    // last argument, is ignored.
    for (qsizetype i = 1; i + 1 < argumentos.size(); ++i)
        if (argumentos.at(i) == "-lf" && argumentos.at(i + 1).startsWith('/'))
            return QString::fromLocal8Bit(argumentos.at(i + 1));
    return {};
}

bool ConcessaoConfiavel(const QString& ACaminho, unsigned ADono)
{
    // canonicalFilePath resolves links and returns empty when the file does not exist, which
    // rejects it.
    const QString real = QFileInfo(ACaminho).canonicalFilePath();
    if (real.isEmpty())
        return false;
    struct stat arquivo{};
    struct stat pasta{};
    // lstat on the resolved path judges the file itself; stat judges the folder that holds it.
    if (::lstat(QFile::encodeName(real).constData(), &arquivo) != 0
        || ::stat(QFile::encodeName(QFileInfo(real).path()).constData(), &pasta) != 0)
        return false;
    // The folder must deny write to group and others, so no other user can swap the file inside
    // it.
    return S_ISREG(arquivo.st_mode) && arquivo.st_uid == ADono && S_ISDIR(pasta.st_mode) && pasta.st_uid == ADono
           && (pasta.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QStringList ArquivosDeConcessaoConfiaveis(const QString& AProc, unsigned ADono)
{
    QStringList arquivos;
    const QStringList processos = QDir(AProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& processo : processos)
    {
        bool numero = false;
        // Only numeric entry names are process folders; the rest are skipped below.
        processo.toUInt(&numero);
        const QString pasta = AProc + QLatin1Char('/') + processo;
        // comm ends with a newline, hence trimmed(). The status check runs only for processes
        // named dhclient.
        if (!numero || LerDoProcesso(pasta + QStringLiteral("/comm")).trimmed() != "dhclient"
            || !ProcessoDoUsuario(LerDoProcesso(pasta + QStringLiteral("/status")), ADono))
            continue;
        const QString arquivo = ArquivoDeConcessaoDoDhclient(LerDoProcesso(pasta + QStringLiteral("/cmdline")));
        if (arquivo.isEmpty() || !ConcessaoConfiavel(arquivo, ADono))
            continue;
        // The resolved path is the key, so two dhclients reaching one file through different links
        // give one entry.
        const QString real = QFileInfo(arquivo).canonicalFilePath();
        if (!arquivos.contains(real))
            arquivos.append(real);
    }
    return arquivos;
}

std::optional<QByteArray> TArquivosObservados::Ler(const QString& ACaminho)
{
    const QByteArray caminho = ACaminho.toLocal8Bit();
    struct stat estado;
    // The stat runs before the lock. Non-regular files and files too large are refused without
    // touching the cache.
    if (::stat(caminho.constData(), &estado) != 0 || !S_ISREG(estado.st_mode) || estado.st_size > TamanhoMaximoArquivo)
        return std::nullopt;
    std::lock_guard trava(FTrava);
    // A path seen for the first time gets a zeroed entry here, which the read below fills in.
    TVersao& versao = FVersoes[ACaminho];
    // The cached bytes are returned only when inode, size and nanosecond mtime all match, so a
    // file replaced by rename is read again even if its size and time are the same.
    if (versao.No == estado.st_ino && versao.Tamanho == estado.st_size
        && versao.Modificado.tv_sec == estado.st_mtim.tv_sec && versao.Modificado.tv_nsec == estado.st_mtim.tv_nsec)
        return versao.Conteudo;
    // O_NONBLOCK keeps open from waiting should the path have become a FIFO after the stat.
    const int descritor = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descritor < 0)
    {
        // On failure the entry is removed, so the next call starts fresh.
        FVersoes.erase(ACaminho);
        return std::nullopt;
    }
    // A single read of the size that stat reported. Bytes added after the stat are not read, and a
    // shorter read is cut back below.
    QByteArray conteudo(static_cast<qsizetype>(estado.st_size), Qt::Uninitialized);
    const ssize_t lidos = ::read(descritor, conteudo.data(), static_cast<size_t>(conteudo.size()));
    ::close(descritor);
    if (lidos < 0)
    {
        FVersoes.erase(ACaminho);
        return std::nullopt;
    }
    conteudo.truncate(lidos);
    // The stored version is the stat taken before opening, so a change during the read shows up as
    // a mismatch on the next call.
    versao = TVersao{estado.st_ino, estado.st_size, estado.st_mtim, conteudo};
    return conteudo;
}
