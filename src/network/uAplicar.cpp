#include "network/uAplicar.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace
{
QByteArray Caminho(const QString& ATexto)
{
    return QFile::encodeName(ATexto);
}

// The folder is this user's alone: created if missing, refused when it is a link or
// someone else's, narrowed to 0700 when it was wider.
bool PastaPrivada(const QString& APasta)
{
    ::mkdir(Caminho(APasta).constData(), 0700);
    const int fd = ::open(Caminho(APasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    bool privada = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    if (privada && (info.st_mode & 077) != 0)
        privada = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return privada;
}

// pkexec's PKEXEC_UID when it started us, else the real user.
bool UsuarioQuePediu(unsigned& AUsuario)
{
    const QByteArray texto = qgetenv("PKEXEC_UID");
    if (texto.isEmpty())
    {
        AUsuario = ::getuid();
        return true;
    }
    bool ok = false;
    const uint valor = texto.toUInt(&ok);
    ok = ok && texto.front() != '+' && texto.front() != '-';
    AUsuario = valor;
    return ok;
}

const QRegularExpression& NomeDeRoteiro()
{
    static const QRegularExpression padrao(QStringLiteral("^aplicar_-?[0-9]{1,10}_-?[0-9]{1,10}\\.txt$"));
    return padrao;
}
} // namespace

QString PastaDeTrabalho()
{
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        bases << runtime;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(QLatin1Char('/')))
    {
        const QString casa = qEnvironmentVariable("HOME");
        cache = casa.startsWith(QLatin1Char('/')) ? casa + QStringLiteral("/.cache") : QString();
    }
    if (!cache.isEmpty())
        bases << cache;
    for (const QString& base : bases)
    {
        QDir().mkpath(base);
        const QString pasta = base + QStringLiteral("/talvane");
        if (PastaPrivada(pasta))
            return pasta;
    }
    return {};
}

QString NomeDoResultado(const QString& ARoteiro)
{
    return ARoteiro + QStringLiteral(".out");
}

TRoteiroSeguro::TRoteiroSeguro(const QString& ACaminho)
{
    const qsizetype barra = ACaminho.lastIndexOf(QLatin1Char('/'));
    if (!ACaminho.startsWith(QLatin1Char('/')) || !UsuarioQuePediu(FUsuario))
        return;
    FNome = ACaminho.mid(barra + 1);
    if (!NomeDeRoteiro().match(FNome).hasMatch())
        return;

    const QString pasta = barra == 0 ? QStringLiteral("/") : ACaminho.left(barra);
    FPasta = ::open(Caminho(pasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (FPasta < 0)
    {
        if (errno == ENOENT)
            FEstado = erAusente;
        return;
    }
    struct stat info{};
    if (::fstat(FPasta, &info) != 0 || info.st_uid != FUsuario || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return;
    FGrupo = info.st_gid;

    const int fd = ::openat(FPasta, Caminho(FNome).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            FEstado = erAusente;
        return;
    }
    QFile arquivo;
    arquivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const bool aceito = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
                        && (info.st_uid == FUsuario || info.st_uid == 0) && info.st_size <= TamanhoMaximoRoteiro;
    if (!aceito)
        return;

    QString texto = QString::fromUtf8(arquivo.read(TamanhoMaximoRoteiro));
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    FLinhas = texto.split(QLatin1Char('\n'));
    for (QString& linha : FLinhas)
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    FEstado = erLido;
}

TRoteiroSeguro::~TRoteiroSeguro()
{
    if (FPasta >= 0)
        ::close(FPasta);
}

bool TRoteiroSeguro::EscreverResultado(const QStringList& ALinhas)
{
    if (FEstado != erLido)
        return false;
    const int fd = ::openat(FPasta, Caminho(NomeDoResultado(FNome)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile arquivo;
    arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // Created by root for the user who asked: handing it over lets that user read it.
    if (::geteuid() == 0 && ::fchown(fd, FUsuario, FGrupo) != 0)
        return false;
    QByteArray conteudo;
    for (const QString& linha : ALinhas)
        conteudo += linha.toUtf8() + "\r\n";
    return arquivo.write(conteudo) == conteudo.size() && arquivo.flush();
}
