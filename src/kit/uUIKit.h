#pragma once

// The visual kit in one include: palette, glyphs, fonts, painting, docking, builders
// and controls.

#include "kit/uUIKitAcao.h"
#include "kit/uUIKitAviso.h"
#include "kit/uUIKitBotao.h"
#include "kit/uUIKitCaixa.h"
#include "kit/uUIKitChip.h"
#include "kit/uUIKitConstrutores.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitEdit.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitGlifo.h"
#include "kit/uUIKitGlifos.h"
#include "kit/uUIKitLayout.h"
#include "kit/uUIKitListaDns.h"
#include "kit/uUIKitListaResultados.h"
#include "kit/uUIKitNavItem.h"
#include "kit/uUIKitOpcao.h"
#include "kit/uUIKitPainel.h"
#include "kit/uUIKitPaleta.h"
#include "kit/uUIKitRoda.h"
#include "kit/uUIKitRotulo.h"
#include "kit/uUIKitSeletorIcone.h"
#include "kit/uUIKitTabela.h"
#include "kit/uUIKitTema.h"
