#pragma once

#include <QByteArray>
#include <QString>

/// Where the computer's traffic leaves to the internet, as the geolocation service sees it.
struct TIPInfo
{
    QString status;
    QString aAs;
    QString city;
    QString country;
    QString countyCode;
    QString Isp;
    double lat = 0;
    double lon = 0;
    QString org;
    QString IPAddress;
    QString region;
    QString regionName;
    QString timezone;
    QString zip;
};

/// @brief The public address lookup: one request to the geolocation service.
class TMyIP
{
public:
    /// Fills info (reset first) and returns true when the service reported success.
    /// Blocking; any failure, a hostile answer included, is a false result.
    static bool GetInfo(TIPInfo& info);

    /// Reads the service's JSON answer into info (reset first): only the top-level
    /// object's known keys with values of the expected type; anything else is ignored.
    /// Returns true when its status is "success".
    static bool LerResposta(const QByteArray& ACorpo, TIPInfo& info);
};
