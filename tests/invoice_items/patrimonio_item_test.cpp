// What the asset data of an item take from the registers on the item row alone, with no
// window, on the demo database (places 1 "SALA DE MAQUINAS", 3 "SALA DE DESOSSA").
#include "invoice_items/PatrimonioItem.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

using korva::test::BizDbTest;

namespace {

class PatrimonioDoItem : public BizDbTest {};

} // namespace

// The place's description follows the place id of a row in edit; an id of no place empties
// it; a blank id, or a row that is not in edit, keeps the description the row has.
TEST_F(PatrimonioDoItem, DescricaoDoLocalSegueOIdDoLocalNaLinhaEmEdicao)
{
    struct Caso {
        const char* nome;
        QVariant local;
        bool emEdicao;
        QVariant descricao;   // after the exit; the row starts with "ANTERIOR"
    };
    const QVariant anterior = QStringLiteral("ANTERIOR");
    const Caso casos[] = {
        {"local existente", 3, true, QStringLiteral("SALA DE DESOSSA")},
        {"outro local", 1, true, QStringLiteral("SALA DE MAQUINAS")},
        {"local inexistente", 999999, true, QVariant()},
        {"sem local", QVariant(), true, anterior},
        {"fora de edicao", 3, false, anterior},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        platform::db::MemTable item;
        item.addFieldDef(QStringLiteral("ID_LOCAL_BEM"), platform::db::FieldKind::Integer);
        item.addFieldDef(QStringLiteral("DESC_LOCAL"), platform::db::FieldKind::Text, 100);
        item.createDataset();
        item.append();
        item.fieldByName(QStringLiteral("ID_LOCAL_BEM")).setValue(c.local);
        item.fieldByName(QStringLiteral("DESC_LOCAL")).setValue(anterior);
        if (!c.emEdicao)
            item.post();
        CompletaLocalDoItem(item);
        const QVariant descricao = item.fieldByName(QStringLiteral("DESC_LOCAL")).value();
        EXPECT_EQ(descricao.isNull(), c.descricao.isNull());
        if (!c.descricao.isNull())
            EXPECT_EQ(descricao.toString(), c.descricao.toString());
    }
}
