#pragma once

/// The state shown by chips, notices, result items and diagram nodes. The probes' verdicts
/// use it too, so it lives in the core; the kit maps each state to its colours and glyph.
enum TUIEstado
{
    ueNenhum,
    ueOk,
    ueAviso,
    ueFalha,
    ueExecutando,
    uePendente,
    ueInfo
};
