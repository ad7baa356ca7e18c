#include "incoming_invoice/NotaEntradaRegistro.h"
#include <gtest/gtest.h>
