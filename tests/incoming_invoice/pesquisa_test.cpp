#include "incoming_invoice/NotaEntradaPesquisa.h"
#include <gtest/gtest.h>
