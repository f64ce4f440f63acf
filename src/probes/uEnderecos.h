#pragma once

// Every public name and address the probes reach, kept in one place so that the test
// network can answer exactly these.

/// The well-known web domain shown to the user by the name tests.
inline constexpr char DominioTeste[] = "google.com";
/// That domain's web server: the name the DNS probes look up.
inline constexpr char HostTeste[] = "www.google.com";

/// The connectivity-check endpoint and the mark its page carries (case-sensitive).
inline constexpr char EnderecoConectividade[] = "http://www.msftconnecttest.com/connecttest.txt";
inline constexpr char MarcaConectividade[] = "Microsoft";

/// Public addresses that answer echo requests when the internet is reachable.
inline constexpr char IPInternetPrimario[] = "8.8.8.8";
inline constexpr char IPInternetSecundario[] = "1.1.1.1";

/// The speed-test service: "/__down?bytes=N" sends N bytes, POST "/__up" takes a body.
inline constexpr char ServidorVelocidade[] = "https://speed.cloudflare.com";

/// The public address and geolocation service, answering in Brazilian Portuguese.
inline constexpr char EnderecoGeolocalizacao[] = "http://ip-api.com/json?lang=pt-BR";
