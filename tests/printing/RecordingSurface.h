#pragma once

#include "printing/DocumentTextPrinter.h"
#include "printing/PrintSurface.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QtTest>

#include <memory>

// One DrawString call as the page would show it.
struct DrawCall
{
    int page;
    QString text;
    int x;
    int y;
    int wrap;
    int size;
    bool bold;

    bool operator==(const DrawCall &) const = default;
};

inline char *toString(const DrawCall &call)
{
    return QTest::toString(QStringLiteral("p%1 \"%2\" (%3, %4) wrap %5 size %6%7")
                               .arg(call.page)
                               .arg(call.text)
                               .arg(call.x)
                               .arg(call.y)
                               .arg(call.wrap)
                               .arg(call.size)
                               .arg(call.bold ? QStringLiteral(" bold") : QString()));
}

// One block of styled text: where it went and the lines it held.
struct BlockCall
{
    int page;
    int x;
    int y;
    int height;
    QString text;
};

// Everything a print-out drew, kept after the surface is gone.
struct PrintRecord
{
    QList<DrawCall> draws;
    QList<BlockCall> blocks;
    int pages = 1;
    int styledTextWidth = -1;
    bool finished = false;

    QList<DrawCall> drawsOnPage(int page) const
    {
        QList<DrawCall> onPage;
        for (const DrawCall &call : draws) {
            if (call.page == page)
                onPage.append(call);
        }
        return onPage;
    }
};

// A print surface that lists every call. Styled text is laid out for real, on
// a device of 72 dots per inch so that its units are points.
class RecordingSurface final : public tavix::PrintSurface
{
public:
    explicit RecordingSurface(PrintRecord &record) : m_record(record)
    {
        m_device.setDotsPerMeterX(qRound(72 / 0.0254));
        m_device.setDotsPerMeterY(qRound(72 / 0.0254));
    }
    ~RecordingSurface() override { m_record.finished = true; }

    void DrawString(const QString &text, int x, int y, int wrapWidth) override
    {
        m_record.draws.append({m_record.pages, text, x, y, wrapWidth, textSize(), bold()});
    }
    void NextPage() override { ++m_record.pages; }

    std::unique_ptr<tavix::StyledTextPrinter> styledTextPrinter(const QTextDocument &text,
                                                                int width) override
    {
        m_record.styledTextWidth = width;
        return std::make_unique<Blocks>(m_record, text, width, &m_device);
    }

private:
    class Blocks final : public tavix::StyledTextPrinter
    {
    public:
        Blocks(PrintRecord &record, const QTextDocument &text, int width, QImage *device)
            : m_record(record), m_text(text, width, device, nullptr)
        {
        }
        void drawBlock(int x, int y, int height) override
        {
            m_text.drawBlock(x, y, height);
            m_record.blocks.append({m_record.pages, x, y, height, m_text.lastBlockText()});
        }
        bool atEnd() const override { return m_text.atEnd(); }

    private:
        PrintRecord &m_record;
        tavix::DocumentTextPrinter m_text;
    };

    PrintRecord &m_record;
    QImage m_device{8, 8, QImage::Format_RGB32};
};
