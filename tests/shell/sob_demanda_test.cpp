// The holder of the module-wide search dialogs: nothing built until a dialog is used, a
// started module reads as "has a dialog" without building one, and only what the holder
// built is deleted by it.
#include "shell/SobDemanda.h"

#include <gtest/gtest.h>

namespace {

struct Janela {
    static inline int construidas = 0, destruidas = 0;
    explicit Janela(void* dono) { EXPECT_EQ(dono, nullptr); ++construidas; }
    ~Janela() { ++destruidas; }
    int valor = 7;
};

struct SobDemandaTest : ::testing::Test {
    void SetUp() override { Janela::construidas = Janela::destruidas = 0; }
};

TEST_F(SobDemandaTest, DevidaSoEConstruidaNoPrimeiroUsoELiberadaUmaVez)
{
    SobDemanda<Janela> h;
    EXPECT_TRUE(!h);
    EXPECT_EQ(h.get(), nullptr);   // not due yet: nothing to build
    h.preparaSobDemanda();
    EXPECT_FALSE(!h);
    EXPECT_TRUE(static_cast<bool>(h));
    EXPECT_EQ(Janela::construidas, 0);   // asking whether there is one builds nothing
    EXPECT_EQ(h.construida(), nullptr);
    EXPECT_EQ(h->valor, 7);
    Janela* p = h;
    EXPECT_EQ(p, h.construida());
    EXPECT_EQ((*h).valor, 7);
    EXPECT_EQ(Janela::construidas, 1);   // built once, handed out thereafter
    h.liberaSobDemanda();
    EXPECT_EQ(Janela::destruidas, 1);
    EXPECT_TRUE(!h);
    EXPECT_EQ(h.get(), nullptr);   // freed: not due again until the module starts again
    h.liberaSobDemanda();
    EXPECT_EQ(Janela::destruidas, 1);
}

TEST_F(SobDemandaTest, JanelaDeOutroNaoEApagadaNemSubstituida)
{
    SobDemanda<Janela> h;
    h.preparaSobDemanda();
    Janela propria(nullptr);
    h = &propria;
    EXPECT_TRUE(h == &propria);
    EXPECT_EQ(h.get(), &propria);
    h.preparaSobDemanda();   // a started module keeps the window it was given
    EXPECT_EQ(h.get(), &propria);
    h.liberaSobDemanda();
    EXPECT_EQ(Janela::destruidas, 0);
    h = nullptr;
    EXPECT_TRUE(!h);
    EXPECT_EQ(Janela::construidas, 1);
}

} // namespace
