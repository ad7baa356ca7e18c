#pragma once
// The first mapping window's own state, shared by its source files (not by its callers).
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"

#include "fiscal_documents/procCTe_v104/procCTe_v104.h"
#include "fiscal_documents/procNFe_v200/procNFe_v200.h"

struct TF_Nota_Entrada_DE_PARA_Produtos::Private {
    procNFe_v200::IXMLTNfeProc* nfe = nullptr;   // the bound NF-e 2.00
    procCTe_v104::IXMLCteProc* cte = nullptr;    // the bound CT-e 1.04
    QString chaveDigitada;                       // ChaveNFe, as the import dialog typed it
    bool aplicacaoDireta = false;                // the last save wrote a direct-application item
    QString CNPJEmitenteCTe, CNPJTipoCTe;        // the CT-e's taker: its CNPJ and role (ExecutaWS)
};
