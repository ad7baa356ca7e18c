#pragma once
// The e-mail lines an NF-e or NFS-e carries inside its TX2 document, so that the manager
// server mails the authorised document to the recipient's and the carrier's billing
// addresses (korva_ven.entidade_email, tipo_mail 'FA').
#include <QString>
#include <QStringList>

namespace edoc {

struct EmailsDocumento {
    QString destinatarios, transportadora;   // each ','-separated
    QString numero;                          // the document's number
};

// The billing addresses of the NF-e's recipient and of its carrier; a line break inside an
// address is dropped, so that an address cannot add a line to the TX2 document.
EmailsDocumento buscarEmailsDestinatarios(double id_nota);

// "EmailDestinatario=" (the recipient's, else the carrier's), "EmailCCo=" (the carrier's when
// both), "Assunto=", "Texto=" and, for an NF-e, "AnexaPDF=1"; nothing without any address.
// An NFS-e separates the addresses with ';'.
QStringList camposEmailNFe(double id_nota);
QStringList camposEmailNFSe(double id_nota);

} // namespace edoc
