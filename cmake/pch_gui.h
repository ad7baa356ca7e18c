// Shared precompiled header for targets with windows: the core set plus Qt Widgets.
#pragma once
#include "pch_core.h"
#include <QApplication>
#include <QWidget>
#include <QDialog>
#include <QPainter>
