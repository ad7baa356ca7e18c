#pragma once
// TF_Listagem5 lives with TF_Listagem (U_Listagem.h).
#include "shell/U_Listagem.h"
