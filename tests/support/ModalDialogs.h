#pragma once

// Driving modal dialogs and buttons from a widget test, the way a finger does.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace tavo::test {

// Runs `act` on the modal dialog of class T as soon as it is on screen; the
// returned flag tells whether it ever appeared.
template <class T>
std::shared_ptr<bool> OnModal(std::function<void(T&)> act)
{
    auto seen = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            act(*dialog);
        }
    });
    timer->start();
    return seen;
}

// Taps the named buttons of `parent`, in order.
inline void Tap(QWidget& parent, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* button = parent.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

} // namespace tavo::test
