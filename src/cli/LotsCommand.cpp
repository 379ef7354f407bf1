// kestrova-cli lots: the money manager's first page and lot calculation for one order, with a
// risk above 5 % taken as confirmed.

#include "cli/CliCommand.h"

#include "base/ScriptedPrompt.h"
#include "forms/MoneyManagerLogic.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

// The money values are kept as texts because the window reads its fields as typed text. Decimals
// has a default, but the option is required.
struct TLotsOptions {
    std::string Account, Risk, PipCost, Open, Limit, Stop;
    int Decimals = 4;
    bool Json = false;
};

// Answers Yes to the risk question and records every message box.
class TConfirmingPrompt : public TScriptedPrompt {
public:
    // Each box is recorded by the base class first. A Yes/No question, such as the one on a risk
    // above 5 %, is answered Yes, and any other box gets OK.
    TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                          TMsgButtons buttons) override {
        TScriptedPrompt::MessageBox(caption, text, icon, buttons);
        return buttons == TMsgButtons::YesNo ? TMsgResult::Yes : TMsgResult::OK;
    }

    // The error boxes shown, each text once, in order.
    std::vector<std::string> Errors() const {
        // An error shown twice, for example by a field checked on both pages, is printed only
        // once.
        std::vector<std::string> out;
        for (const auto& shown : Shown)
            if (shown.Icon == TMsgIcon::Error && std::find(out.begin(), out.end(), shown.Text) == out.end())
                out.push_back(shown.Text);
        return out;
    }
};

// Each label of the result pages: its key in the JSON "labels" object and the caption the
// wizard shows before it.
struct TLabelOut {
    TMoneyLabel Label;
    const char* Key;
    const char* Caption;
};
// This order sets both the lines of the text output and the keys of the "labels" object.
const TLabelOut LabelsOut[] = {
    {TMoneyLabel::RiskMoney, "risk", "RISK ="},
    {TMoneyLabel::RiskPips, "risk_pips", "Risk Pips ="},
    {TMoneyLabel::TradeRisk, "trade_risk", "Trade Risk ="},
    {TMoneyLabel::RewardPips, "reward_pips", "Reward Pips ="},
    {TMoneyLabel::TradeReward, "trade_reward", "Trade Reward ="},
    {TMoneyLabel::ProfitRatio, "profit_ratio", "Profit ratio (Reward/Risk) ="},
    {TMoneyLabel::LotsToTrade, "lots_to_trade", "LOTS TO TRADE ="},
};

int RunLots(const TLotsOptions& options) {
    TConfirmingPrompt prompt;
    TMoneyManagerLogic window;
    // The calls follow the wizard's pages: the decimals and the first page's fields, then
    // NextPage, then the order's prices, then Calculate.
    window.SetDecimals(options.Decimals);
    window.SetText(TMoneyField::Account, options.Account);
    window.SetText(TMoneyField::Risk, options.Risk);
    window.SetText(TMoneyField::PipCost, options.PipCost);
    window.NextPage();
    window.SetText(TMoneyField::OpenPrice, options.Open);
    window.SetText(TMoneyField::LimitPrice, options.Limit);
    window.SetText(TMoneyField::StopLossPrice, options.Stop);
    window.Calculate();

    const auto errors = prompt.Errors();
    // Page 2 is the result page. If Calculate did not reach it, the command fails with exit 1 even
    // when no error box was shown.
    if (!errors.empty() || window.PageIndex() != 2) {
        for (const auto& text : errors)
            std::cerr << text << "\n";
        return ExitError;
    }
    if (options.Json) {
        // "labels" holds the texts as the window shows them, next to the numbers from Results.
        nlohmann::json labels;
        for (const TLabelOut& out : LabelsOut)
            labels[out.Key] = window.LabelText(out.Label);
        const TMoneyResults& r = window.Results();
        PrintJson({{"risk_money", window.RiskMoney()},
                   {"risk_pips", r.RiskPips},
                   {"trade_risk", r.TradeRisk},
                   {"reward_pips", r.RewardPips},
                   {"trade_reward", r.TradeReward},
                   {"profit_ratio", r.ProfitRatio},
                   {"lots", r.LotsToTrade},
                   {"labels", labels}});
    } else {
        for (const TLabelOut& out : LabelsOut) {
            std::string line = out.Caption;
            // Each caption is padded to 30 columns, so "RISK =" gets 24 spaces. The longest
            // caption, "Profit ratio (Reward/Risk) =", is 28 characters and still keeps a gap.
            line.resize(30, ' ');
            std::cout << line << window.LabelText(out.Label) << "\n";
        }
    }
    return ExitOk;
}

const TCommandRegistrar registrar(
    "lots", "Money manager: the lots to trade for an account, a risk and an order's prices",
    [](CLI::App& sub) -> TCommandRunner {
        // Shared with the runner because CLI11 fills the fields after this setup returns.
        auto options = std::make_shared<TLotsOptions>();
        sub.add_option("--account", options->Account, "account or deposit size, a whole number")->required();
        sub.add_option("--risk", options->Risk, "maximum risk of the trade in percent, a whole number")
            ->required();
        sub.add_option("--pip-cost", options->PipCost, "money value of one pip")->required();
        sub.add_option("--open", options->Open, "open price of the order")->required();
        sub.add_option("--limit", options->Limit, "limit (take-profit) price")->required();
        sub.add_option("--stop", options->Stop, "stop-loss price")->required();
        // The price decimals are required and checked by CLI11 to lie within 1..5.
        sub.add_option("--decimals", options->Decimals, "decimals of the prices")
            ->required()
            ->check(CLI::Range(1, 5));
        sub.add_flag("--json", options->Json, "print one JSON object");
        return [options] { return RunLots(*options); };
    });

} // namespace

} // namespace kestrova::cli
