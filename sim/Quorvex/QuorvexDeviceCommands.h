#pragma once

// The default mode's side of the instrument option wizards: the attribute record of the
// chosen instrument, and the settings and requests a wizard sends (4612, 4613, 4614, 4610
// and the i1iO table's 3), turned into the instrument's keyed queries.
#include <cstdint>
#include <string>

#include "QuorvexCore.h"
#include "QuorvexScanletDevices.h"

class MvMeasDevice;

// What the measuring program's default mode lends the wizard commands for one call.
class QvWizardHost {
public:
    // The chosen instrument, null when none; open when connected.
    virtual MvMeasDevice* WizardDevice() = 0;
    virtual const std::string& WizardDeviceName() = 0;
    virtual bool WizardDeviceOpen() = 0;
    // The reference chart's patches and patches per row; 0 without a chart.
    virtual int WizardPatchCount() = 0;
    virtual int WizardRowLength() = 0;
    // The page of the reference chart that Start measures: the one numbered page (0-based),
    // or for -1 the page of the first patch not measured yet.
    virtual QvChartPage WizardPage(int page) = 0;
    // Start: that page measured as the instrument reads it.
    virtual void WizardMeasureChart(QvContext& c, int page) = 0;
    // The condition set on the connected instrument, as the device panel's choice sets it.
    virtual void WizardChooseCondition(int index, QvContext& c) = 0;
    // The main window's comm id.
    virtual uint64_t MainId() const = 0;

protected:
    ~QvWizardHost() = default;
};

class QvWizardCommands {
public:
    explicit QvWizardCommands(QvWizardHost& host) : mHost(host) {}

    // True when m is a wizard's message (it is answered here); false for any other.
    bool Handle(const QvMessage& m, QvContext& c);

private:
    enum class Family { None, Barbieri, Techkon, Exact, I1iO, I1Pro, I1iSis2, FD9 };

    Family Kind() const;
    // The instrument's answer to key (with data), empty when it has none or fails.
    std::string Ask(const char* key, const char* data = nullptr);
    // The instrument's answer; its failure reported to the operator, then false.
    bool Tell(const char* key, const std::string& data, QvContext& c);
    void Send(QvContext& c, int32_t id, int64_t param, const std::string& text = {}, int64_t param2 = 0);
    std::string AttributeRecord();
    std::string BarbieriSettings();
    std::string BarbieriChartOptions(const std::string& settings);
    void Shown(QvContext& c);
    void SetCondition(const std::string& index, QvContext& c);
    void Report(const QvMessage& m, QvContext& c);
    void TeachCorners(QvContext& c);
    void MeasureChart(QvContext& c);

    QvWizardHost& mHost;
    uint64_t mWizard = 0;  // the wizard's comm id, from its last message
    int mPage = -1;        // the chart page the operator chose, -1 for the next one to measure
};
