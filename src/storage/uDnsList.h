#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// The fixed catalogue of public DNS providers built into the program.

/// One public DNS provider. Names and addresses are shown as they are; descriptions and
/// tags are design texts, translated by whoever shows them.
struct TDns
{
    TDns(int AId, QString AName, QString AIp1, QString AIp2, QString ADescription,
         QStringList ATags);

    int Id;
    QString Ip1;
    QString Ip2;
    QString Name;
    QString Description;
    QStringList Tags;
};

/// The nine known providers, in a fixed order that never changes.
class TDnsList
{
public:
    TDnsList();

    const std::vector<TDns>& List() const { return FList; }
    /// The first provider whose primary or secondary address equals AIP (ignoring letter
    /// case); nullptr when none does, also for an empty text.
    const TDns* PorIP(const QString& AIP) const;

private:
    std::vector<TDns> FList;
};
