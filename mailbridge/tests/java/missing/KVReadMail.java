// A mailbox reading class whose methods all have other signatures than the
// bridge looks up: every lookup fails.
public class KVReadMail {
    public KVReadMail() {}
    public String ReadMail(String workgroup) { return "wrong"; }
    public long GetMailCount(String serverType) { return 1; }
    public int GetErrorMsg() { return 1; }
    public int GetEmailFromAddress() { return 1; }
    public int GetEmailFromLabel() { return 1; }
    public int GetEmailReplyTo() { return 1; }
    public int GetEmailSentDate() { return 1; }
    public int GetEmailSubject() { return 1; }
    public int GetEmailBody() { return 1; }
    public int GetEmailAttachmentNames() { return 1; }
    public int GetDebugMsg() { return 1; }
}
