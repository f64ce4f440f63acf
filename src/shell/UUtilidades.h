#pragma once

#include <QString>

// The maker's addresses, kept in one place.
inline constexpr char EnderecoDoFabricante[] = "https://quimbra.com.br/talvane";
inline constexpr char EnderecoDaPolitica[] = "https://quimbra.com.br/talvane/privacidade";

/// @brief Small services of the shell: the version text, web links and the desktop
/// launcher.
class TUtil
{
public:
    /// The program's version as the build names it (the project version, "0.1.0").
    static QString VersaoDoPrograma();
    /// Opens AEndereco in the default browser; nothing happens when none can.
    static void AbrirEndereco(const QString& AEndereco);
    /// Puts a launcher of the program on the user's desktop, with the application's icon
    /// (QApplication::windowIcon), and tells the user how it went.
    static void CriarAtalhoNaAreaDeTrabalho();
};
