#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The resolver file and DHCP lease files that the system's DHCP clients leave behind.

/// One DHCP lease as a client recorded it.
struct TConcessaoDhcp
{
    QString Interface;
    QString Endereco;
    QString Servidor;
    QStringList Dns;
};

/// The IPv4 "nameserver" entries of a resolv.conf, in order, without repeats.
QStringList ServidoresDoResolvConf(const QByteArray& ATexto);

/// Every lease block of a dhclient lease file, in file order (the newest last).
std::vector<TConcessaoDhcp> LerConcessoesDhclient(const QByteArray& ATexto);

/// A KEY=VALUE lease record, as systemd-networkd writes them (ADDRESS, SERVER_ADDRESS, DNS).
std::optional<TConcessaoDhcp> LerConcessaoChaveValor(const QByteArray& ATexto);

/// The lease file named after "-lf" in a dhclient command line (NUL-separated
/// arguments), when the command line is dhclient's; empty otherwise.
QString ArquivoDeConcessaoDoDhclient(const QByteArray& ALinhaDeComando);

/// Whether the lease file at ACaminho can be believed: after links are resolved it is a
/// regular file that ADono owns, in a folder that ADono owns and nobody else may write.
bool ConcessaoConfiavel(const QString& ACaminho, unsigned ADono = 0);

/// The lease files of the dhclient processes under AProc (the proc file system's mount
/// point), resolved, without repeats. Only a process whose real and effective user is
/// ADono counts, and only a file ConcessaoConfiavel accepts: anyone can start a program
/// called dhclient and point it at a file of their own.
QStringList ArquivosDeConcessaoConfiaveis(const QString& AProc, unsigned ADono = 0);

/// @brief Small system files kept in memory and read again only when they change:
/// one stat per call, so asking every few seconds costs next to nothing.
class TArquivosObservados
{
public:
    /// The file's bytes (at most 256 KiB), or none when it cannot be read.
    std::optional<QByteArray> Ler(const QString& ACaminho);

private:
    struct TVersao
    {
        uint64_t No = 0;
        int64_t Tamanho = 0;
        timespec Modificado{};
        QByteArray Conteudo;
    };
    std::mutex FTrava;
    std::map<QString, TVersao> FVersoes;
};
